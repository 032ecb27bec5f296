#pragma once
#include <string>

#include "core/Object.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

class Quat;

// The engine's transform: four rows i, j, k, t, the images of the X, Y and Z
// axes and the translation. Read i.x, i.y, i.z, i.w, j.x, ..., t.w they are
// the graphics API's column-major matrix. A point p maps to
// p.x*i + p.y*j + p.z*k + t; A * B applies B first, then A. Angles in degrees.
class Mat4 final : public Object
{
public:
    // The identity.
    Mat4() : i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0), t(0, 0, 0, 1) {}
    // The rows' components; the rows keep their own object headers.
    Mat4(const Vec4& i, const Vec4& j, const Vec4& k, const Vec4& t)
        : i(i.x, i.y, i.z, i.w), j(j.x, j.y, j.z, j.w), k(k.x, k.y, k.z, k.w), t(t.x, t.y, t.z, t.w)
    {
    }
    // w parts 0, 0, 0 and 1.
    Mat4(const Vec3& i, const Vec3& j, const Vec3& k, const Vec3& t)
        : i(i.x, i.y, i.z, 0), j(j.x, j.y, j.z, 0), k(k.x, k.y, k.z, 0), t(t.x, t.y, t.z, 1)
    {
    }
    // i.x, i.y, i.z, i.w, j.x, ..., t.w.
    Mat4(float ix, float iy, float iz, float iw, float jx, float jy, float jz, float jw, float kx, float ky,
         float kz, float kw, float tx, float ty, float tz, float tw)
        : i(ix, iy, iz, iw), j(jx, jy, jz, jw), k(kx, ky, kz, kw), t(tx, ty, tz, tw)
    {
    }
    // Sixteen floats in the same order.
    explicit Mat4(const float* elements)
        : i(elements[0], elements[1], elements[2], elements[3]),
          j(elements[4], elements[5], elements[6], elements[7]),
          k(elements[8], elements[9], elements[10], elements[11]),
          t(elements[12], elements[13], elements[14], elements[15])
    {
    }
    // Writes the sixteen floats in the same order.
    void CopyTo(float* elements) const
    {
        const Vec4* rows[4] = {&i, &j, &k, &t};
        for (int row = 0; row < 4; ++row)
        {
            elements[row * 4] = rows[row]->x;
            elements[row * 4 + 1] = rows[row]->y;
            elements[row * 4 + 2] = rows[row]->z;
            elements[row * 4 + 3] = rows[row]->w;
        }
    }
    // Up to sixteen comma-separated elements in the same order; the rest are 0
    // (the empty text is the zero matrix, not the identity).
    explicit Mat4(const std::string& text);

    std::string GetClassName() const override { return "Mat4"; }
    // "{[0]=_{...},[1]=_{...},[2]=_{...},[3]=_{...}}".
    std::string Debug() override { return static_cast<const Mat4&>(*this).Debug(); }
    std::string Debug() const;
    // Four lines "%f, %f, %f, %f;" for i, j, k, t.
    std::string ToString() override { return static_cast<const Mat4&>(*this).ToString(); }
    std::string ToString() const;
    // Sixteen floats, i.x first.
    void Write(Stream* stream) override;
    void Read(Stream* stream) override;

    // Orthographic projection: left, right, then the vertical bounds, near, far.
    virtual void SetOrtho(float left, float right, float bottom, float top, float nearrange, float farrange);
    // Perspective frustum: left, right, bottom, top, near, far (k.w = -1).
    virtual void SetFrustum(float left, float right, float bottom, float top, float nearrange, float farrange);
    // this * b.
    virtual Mat4 Multiply(const Mat4& b) const
    {
        return Mat4(Row(b.i, 0), Row(b.i, 1), Row(b.i, 2), Row(b.i, 3), Row(b.j, 0), Row(b.j, 1), Row(b.j, 2),
                    Row(b.j, 3), Row(b.k, 0), Row(b.k, 1), Row(b.k, 2), Row(b.k, 3), Row(b.t, 0), Row(b.t, 1),
                    Row(b.t, 2), Row(b.t, 3));
    }
    virtual Mat4 Transpose() const;
    // The affine inverse: the w parts play no role, so a projection is not
    // inverted correctly; a zero determinant gives non-finite elements.
    virtual Mat4 Inverse() const;
    // Of the 3x3 part.
    virtual float GetDeterminant() const
    {
        return i.x * (j.y * k.z - j.z * k.y) - i.y * (j.x * k.z - j.z * k.x) + i.z * (j.x * k.y - j.y * k.x);
    }
    virtual Vec3 GetTranslation() const { return Vec3(t.x, t.y, t.z); }
    // The Euler angles of GetQuaternion: SetTRS with Quat(a) gives back a,
    // SetRotation(a) gives back (a.x, -a.y, a.z).
    virtual Vec3 GetRotation() const;
    // The lengths of the xyz parts of i, j, k.
    virtual Vec3 GetScale() const;
    // The rotation of the 3x3 part with each row's scale divided out; the matrix is not changed.
    virtual Quat GetQuaternion() const;
    // A copy with i, j, k each divided by its four-component length (no test for 0).
    virtual Mat4 Normalize() const;
    // Turns axis 0 (X), 1 (Y) or 2 (Z) to point along v; any other axis changes nothing. t is kept.
    virtual void AlignToVector(const Vec3& v, int axis);
    virtual void SetIdentity();
    // Rotation rows scaled by scale.x, .y, .z, translation position.
    virtual void SetTRS(const Vec3& position, const Quat& rotation, const Vec3& scale);
    // The identity with translation (x, y, z).
    virtual void SetTranslation(float x, float y, float z);
    virtual void SetTranslation(const Vec3& position) { SetTranslation(position.x, position.y, position.z); }
    // Rows i, j, k from the quaternion (not normalised); t becomes (0, 0, 0, 1).
    virtual void SetRotation(const Quat& q);
    // RotY(y) * RotX(x) * RotZ(z): Z acts first, then X, then Y. t is kept.
    virtual void SetRotation(float x, float y, float z);
    virtual void SetRotation(const Vec3& angles) { SetRotation(angles.x, angles.y, angles.z); }
    // Rows i, j, k from (q.x, q.y, q.z, q.w) read as a quaternion; t is kept.
    virtual void SetRotation(const Vec4& q);
    // The diagonal scale matrix.
    virtual void SetScale(const Vec3& scale);
    // The identity turned about one axis.
    virtual void SetRotationX(float angle);
    virtual void SetRotationY(float angle);
    virtual void SetRotationZ(float angle);

    Mat4 GetInverse() const { return Inverse(); }

    bool operator==(const Mat4& b) const { return i == b.i && j == b.j && k == b.k && t == b.t; }
    bool operator!=(const Mat4& b) const { return !(*this == b); }
    // 1 is j, 2 is k, 3 is t, any other index i.
    Vec4& operator[](int n) { return n == 1 ? j : n == 2 ? k : n == 3 ? t : i; }
    const Vec4& operator[](int n) const { return n == 1 ? j : n == 2 ? k : n == 3 ? t : i; }
    Mat4 operator*(const Mat4& b) const { return Multiply(b); }
    // The point p.x*i + p.y*j + p.z*k + t (xyz parts).
    Vec3 operator*(const Vec3& p) const
    {
        return Vec3(p.x * i.x + p.y * j.x + p.z * k.x + t.x, p.x * i.y + p.y * j.y + p.z * k.y + t.y,
                    p.x * i.z + p.y * j.z + p.z * k.z + t.z);
    }
    Mat4& operator*=(const Mat4& b)
    {
        Mat4 product = Multiply(b);
        SetElements(product);
        return *this;
    }

    Vec4 i;
    Vec4 j;
    Vec4 k;
    Vec4 t;

private:
    // Component n of r.x*i + r.y*j + r.z*k + r.w*t.
    float Row(const Vec4& r, int n) const { return r.x * i[n] + r.y * j[n] + r.z * k[n] + r.w * t[n]; }
    // Copies the sixteen elements, leaving the rows' object headers alone.
    void SetElements(const Mat4& m);
};

// True as soon as one element, in storage order, is less (greater) than the
// same element of b: not an ordering.
bool operator<(const Mat4& a, const Mat4& b);
bool operator>(const Mat4& a, const Mat4& b);
