/*
 * Builds, inverts, takes apart and prints 4x4 transforms stored as rows, with the axes in i, j, k
 * and the translation in t. The quaternion setters and SetTRS share RotationRows, and
 * GetQuaternion turns such rows back into a quaternion after dividing out their scale. The setters
 * differ in what they do with t: some reset it to the origin, while the Euler and Vec4 forms of
 * SetRotation and AlignToVector leave it alone.
 */
#include "math/Mat4.h"

#include "core/Stream.h"
#include "math/Math.h"
#include "math/MathText.h"
#include "math/Quat.h"

namespace {
const int ElementCount = 16;

// The values arrive as copies, so a row can be rebuilt from its own old components.
void SetRow(Vec4& row, float x, float y, float z, float w)
{
    row.x = x;
    row.y = y;
    row.z = z;
    row.w = w;
}

// Rows i, j, k of the rotation of the quaternion (x, y, z, w), used as given:
// products in float, the doubling in double.
void RotationRows(float x, float y, float z, float w, Vec4& i, Vec4& j, Vec4& k)
{
    auto twice = [](float value) { return static_cast<float>(2.0 * value); };
    auto oneminustwice = [](float value) { return static_cast<float>(1.0 - 2.0 * value); };
    // For a quarter turn, (0, 0, 0.7071, 0.7071), i becomes (0, -1, 0) and j (1, 0, 0). A
    // quaternion that is not of unit length generally gives skewed rows.
    SetRow(i, oneminustwice(y * y + z * z), twice(x * y - w * z), twice(x * z + w * y), 0);
    SetRow(j, twice(x * y + w * z), oneminustwice(x * x + z * z), twice(y * z - w * x), 0);
    SetRow(k, twice(x * z - w * y), twice(y * z + w * x), oneminustwice(x * x + y * y), 0);
}

float Element(const Mat4& m, int n)
{
    return m[n / 4][n % 4];
}
}

Mat4::Mat4(const std::string& text) : i(0), j(0), k(0), t(0)
{
    // Zeroed first, so an element that Parse does not write ends as 0.
    double values[ElementCount] = {};
    MathText::Parse(text, values, ElementCount, false);
    for (int n = 0; n < ElementCount; ++n) (*this)[n / 4][n % 4] = static_cast<float>(values[n]);
}

std::string Mat4::Debug() const
{
    return "{[0]=" + i.Debug() + ",[1]=" + j.Debug() + ",[2]=" + k.Debug() + ",[3]=" + t.Debug() + "}";
}

std::string Mat4::ToString() const
{
    std::string text;
    for (int n = 0; n < 4; ++n)
    {
        const Vec4& row = (*this)[n];
        if (n > 0) text += "\n";
        text += MathText::Format("%f, %f, %f, %f;", row.x, row.y, row.z, row.w);
    }
    return text;
}

void Mat4::Write(Stream* stream)
{
    i.Write(stream);
    j.Write(stream);
    k.Write(stream);
    t.Write(stream);
}

// The rows must be read in the order Write puts them out.
void Mat4::Read(Stream* stream)
{
    i.Read(stream);
    j.Read(stream);
    k.Read(stream);
    t.Read(stream);
}

void Mat4::SetOrtho(float left, float right, float bottom, float top, float nearrange, float farrange)
{
    // The fractions in double; the vertical bounds enter as bottom - top, and
    // k.z is +2/(far-near), as the renderer expects.
    double a = left, b = right, c = bottom, d = top, e = nearrange, f = farrange;
    // With left 0, right 800, bottom 0 and top 600, x = 0 maps to -1 and x = 800 to 1, while y = 0
    // maps to 1 and y = 600 to -1. Opposite bounds must differ, or the divisions are by zero.
    SetRow(i, static_cast<float>(2 / (b - a)), 0, 0, 0);
    SetRow(j, 0, static_cast<float>(2 / (c - d)), 0, 0);
    SetRow(k, 0, 0, static_cast<float>(2 / (f - e)), 0);
    SetRow(t, static_cast<float>(-(b + a) / (b - a)), static_cast<float>(-(c + d) / (c - d)),
           static_cast<float>(-(f + e) / (f - e)), 1);
}

void Mat4::SetFrustum(float left, float right, float bottom, float top, float nearrange, float farrange)
{
    double a = left, b = right, c = bottom, d = top, e = nearrange, f = farrange;
    SetRow(i, static_cast<float>(2 * e / (b - a)), 0, 0, 0);
    SetRow(j, 0, static_cast<float>(2 * e / (d - c)), 0, 0);
    // The -1 puts -z into w, so the view looks down negative z, and the vertical axis is not
    // flipped as in SetOrtho. With near 1 and far 3, k.z is -2 and t.z is -3: z = -1 gives -1 / 1
    // = -1 and z = -3 gives 3 / 3 = 1.
    SetRow(k, static_cast<float>((b + a) / (b - a)), static_cast<float>((d + c) / (d - c)),
           static_cast<float>(-(f + e) / (f - e)), -1);
    SetRow(t, 0, 0, static_cast<float>(-2 * f * e / (f - e)), 0);
}

Mat4 Mat4::Transpose() const
{
    return Mat4(i.x, j.x, k.x, t.x, i.y, j.y, k.y, t.y, i.z, j.z, k.z, t.z, i.w, j.w, k.w, t.w);
}

// Holds for affine matrices only: the w column is taken as 0, 0, 0, 1 and not read here, so a
// SetFrustum projection cannot be inverted this way. The determinant must not be 0.
Mat4 Mat4::Inverse() const
{
    float f = static_cast<float>(1.0 / static_cast<double>(GetDeterminant()));
    Mat4 result;
    SetRow(result.i, f * (j.y * k.z - j.z * k.y), f * -(i.y * k.z - i.z * k.y), f * (i.y * j.z - i.z * j.y), 0);
    SetRow(result.j, f * -(j.x * k.z - j.z * k.x), f * (i.x * k.z - i.z * k.x), f * -(i.x * j.z - i.z * j.x), 0);
    SetRow(result.k, f * (j.x * k.y - j.y * k.x), f * -(i.x * k.y - i.y * k.x), f * (i.x * j.y - i.y * j.x), 0);
    const Vec4& ni = result.i;
    const Vec4& nj = result.j;
    const Vec4& nk = result.k;
    // The translation is carried back through the inverted rows, which must be complete by now.
    // With scale 2 and t.x = 6, ni.x is 0.5 and the new t.x is -3.
    SetRow(result.t, -(t.x * ni.x + t.y * nj.x + t.z * nk.x), -(t.x * ni.y + t.y * nj.y + t.z * nk.y),
           -(t.x * ni.z + t.y * nj.z + t.z * nk.z), 1);
    return result;
}

Vec3 Mat4::GetRotation() const
{
    return Vec3(GetQuaternion());
}

// Row lengths carry no sign, so a scale of -2 comes back as 2.
Vec3 Mat4::GetScale() const
{
    return Vec3(i.xyz().Length(), j.xyz().Length(), k.xyz().Length());
}

Quat Mat4::GetQuaternion() const
{
    Vec3 a = i.xyz();
    Vec3 b = j.xyz();
    Vec3 c = k.xyz();
    // Scale has to go first, as the formulas below expect unit rows; a row of length 0 cannot be
    // divided out.
    a /= a.Length();
    b /= b.Length();
    c /= c.Length();

    // The largest of the four candidates keeps the square root well away from 0.
    float candidates[4] = {a.x + b.y + c.z, a.x - b.y - c.z, b.y - a.x - c.z, c.z - a.x - b.y};
    int taken = 0;
    for (int n = 1; n < 4; ++n)
        if (candidates[taken] < candidates[n]) taken = n;
    // For a rotation each candidate is four times the square of one component (w, x, y, z in turn)
    // minus 1, so r is that component's size. The squares add up to 1, so the largest r is at
    // least 0.5. A half turn about z gives candidates -1, -1, -1 and 3: taking w there would
    // divide by 0.
    float r = std::sqrt(candidates[taken] + 1) * 0.5f;
    float f = 0.25f / r;
    switch (taken)
    {
        case 0: return Quat((c.y - b.z) * f, (a.z - c.x) * f, (b.x - a.y) * f, r);
        case 1: return Quat(r, (a.y + b.x) * f, (c.x + a.z) * f, (c.y - b.z) * f);
        case 2: return Quat((a.y + b.x) * f, r, (b.z + c.y) * f, (a.z - c.x) * f);
        // All four signs are turned round here, which still describes the same rotation.
        default: return Quat(-(c.x + a.z) * f, -(b.z + c.y) * f, -r, (a.y - b.x) * f);
    }
}

Mat4 Mat4::Normalize() const
{
    // Starting from a copy keeps t as it was.
    Mat4 result = *this;
    Vec4 ni = i.Normalize();
    Vec4 nj = j.Normalize();
    Vec4 nk = k.Normalize();
    SetRow(result.i, ni.x, ni.y, ni.z, ni.w);
    SetRow(result.j, nj.x, nj.y, nj.z, nj.w);
    SetRow(result.k, nk.x, nk.y, nk.z, nk.w);
    return result;
}

void Mat4::AlignToVector(const Vec3& v, int axis)
{
    // The minus signs match SetRotationX and SetRotationY, whose k rows hold the negated sine.
    float pitch = Math::ATan2(-v.y, std::sqrt(v.x * v.x + v.z * v.z));
    float yaw = Math::ATan2(-v.x, v.z);
    Mat4 r;
    r.SetRotation(pitch, yaw, 0);  // r.k points along v
    // The axis is an 8-bit value.
    switch (static_cast<unsigned char>(axis))
    {
        // Swapping two rows alone would mirror the matrix; negating the third keeps it a rotation.
        // The same holds for axis 1.
        case 0:
            SetRow(i, r.k.x, r.k.y, r.k.z, r.k.w);
            SetRow(j, -r.j.x, -r.j.y, -r.j.z, -r.j.w);
            SetRow(k, r.i.x, r.i.y, r.i.z, r.i.w);
            break;
        case 1:
            SetRow(i, -r.i.x, -r.i.y, -r.i.z, -r.i.w);
            SetRow(j, r.k.x, r.k.y, r.k.z, r.k.w);
            SetRow(k, r.j.x, r.j.y, r.j.z, r.j.w);
            break;
        case 2:
            SetRow(i, r.i.x, r.i.y, r.i.z, r.i.w);
            SetRow(j, r.j.x, r.j.y, r.j.z, r.j.w);
            SetRow(k, r.k.x, r.k.y, r.k.z, r.k.w);
            break;
        // Other values leave the matrix unchanged: -1, for example, becomes 255.
        default: break;
    }
}

void Mat4::SetIdentity()
{
    SetRow(i, 1, 0, 0, 0);
    SetRow(j, 0, 1, 0, 0);
    SetRow(k, 0, 0, 1, 0);
    SetRow(t, 0, 0, 0, 1);
}

void Mat4::SetTRS(const Vec3& position, const Quat& rotation, const Vec3& scale)
{
    RotationRows(rotation.x, rotation.y, rotation.z, rotation.w, i, j, k);
    // Scaling whole rows stretches along the rotated axes, and GetScale reads the sizes back as
    // row lengths.
    i *= scale.x;
    j *= scale.y;
    k *= scale.z;
    i.w = j.w = k.w = 0;  // -0 from a negative scale becomes 0
    SetRow(t, position.x, position.y, position.z, 1);
}

void Mat4::SetTranslation(float x, float y, float z)
{
    // Has to come before t is set, since it clears t.
    SetIdentity();
    SetRow(t, x, y, z, 1);
}

void Mat4::SetRotation(const Quat& q)
{
    RotationRows(q.x, q.y, q.z, q.w, i, j, k);
    SetRow(t, 0, 0, 0, 1);
}

// Multiplies the turns in the order Y, X, Z and skips zero angles, which relies on a new Mat4
// being the identity. Only i, j and k are written back, so the position survives.
void Mat4::SetRotation(float x, float y, float z)
{
    Mat4 m;
    if (y != 0) m.SetRotationY(y);
    if (x != 0)
    {
        Mat4 rx;
        rx.SetRotationX(x);
        m = m * rx;
    }
    if (z != 0)
    {
        Mat4 rz;
        rz.SetRotationZ(z);
        m = m * rz;
    }
    SetRow(i, m.i.x, m.i.y, m.i.z, 0);
    SetRow(j, m.j.x, m.j.y, m.j.z, 0);
    SetRow(k, m.k.x, m.k.y, m.k.z, 0);
}

// Unlike the Quat form, this one keeps t.
void Mat4::SetRotation(const Vec4& q)
{
    RotationRows(q.x, q.y, q.z, q.w, i, j, k);
}

void Mat4::SetScale(const Vec3& scale)
{
    SetRow(i, scale.x, 0, 0, 0);
    SetRow(j, 0, scale.y, 0, 0);
    SetRow(k, 0, 0, scale.z, 0);
    SetRow(t, 0, 0, 0, 1);
}

void Mat4::SetRotationX(float angle)
{
    float c = Math::Cos(angle);
    float s = Math::Sin(angle);
    SetIdentity();
    SetRow(j, 0, c, s, 0);
    SetRow(k, 0, -s, c, 0);
}

void Mat4::SetRotationY(float angle)
{
    float c = Math::Cos(angle);
    float s = Math::Sin(angle);
    SetIdentity();
    // The positive sine is in i.z and the negative in k.x, so a positive quaternion y turns the
    // same way as a positive sine here; for X and Z the two senses are opposite.
    SetRow(i, c, 0, s, 0);
    SetRow(k, -s, 0, c, 0);
}

void Mat4::SetRotationZ(float angle)
{
    float c = Math::Cos(angle);
    float s = Math::Sin(angle);
    SetIdentity();
    SetRow(i, c, s, 0, 0);
    SetRow(j, -s, c, 0, 0);
}

void Mat4::SetElements(const Mat4& m)
{
    SetRow(i, m.i.x, m.i.y, m.i.z, m.i.w);
    SetRow(j, m.j.x, m.j.y, m.j.z, m.j.w);
    SetRow(k, m.k.x, m.k.y, m.k.z, m.k.w);
    SetRow(t, m.t.x, m.t.y, m.t.z, m.t.w);
}

// Not usable as a sort order: with i.x, i.y of 1, 2 against 2, 1, each matrix is less than the
// other.
bool operator<(const Mat4& a, const Mat4& b)
{
    for (int n = 0; n < ElementCount; ++n)
        if (Element(a, n) < Element(b, n)) return true;
    return false;
}

bool operator>(const Mat4& a, const Mat4& b)
{
    for (int n = 0; n < ElementCount; ++n)
        if (Element(a, n) > Element(b, n)) return true;
    return false;
}
