/*
 * Converts, inverts, prints and compares 3x3 matrices held as three rows.
 */
#include "math/Mat3.h"

#include "math/Mat4.h"
#include "math/MathText.h"

Mat3::Mat3(const Mat4& m) : i(m.i.x, m.i.y, m.i.z), j(m.j.x, m.j.y, m.j.z), k(m.k.x, m.k.y, m.k.z)
{
}

// Needs a determinant other than 0, or f is infinite. For a diagonal of 2, 4, 5 the determinant is
// 40 and i.x becomes 20 / 40 = 0.5.
Mat3 Mat3::Inverse() const
{
    float f = static_cast<float>(1.0 / static_cast<double>(GetDeterminant()));
    return Mat3(Vec3(f * (j.y * k.z - j.z * k.y), f * -(i.y * k.z - i.z * k.y), f * (i.y * j.z - i.z * j.y)),
                Vec3(f * -(j.x * k.z - j.z * k.x), f * (i.x * k.z - i.z * k.x), f * -(i.x * j.z - i.z * j.x)),
                Vec3(f * (j.x * k.y - j.y * k.x), f * -(i.x * k.y - i.y * k.x), f * (i.x * j.y - i.y * j.x)));
}

std::string Mat3::ToString() const
{
    return MathText::Format("%f, %f, %f; %f, %f, %f; %f, %f, %f;", i.x, i.y, i.z, j.x, j.y, j.z, k.x, k.y, k.z);
}

// A greater element does not end the search: rows starting (1, 2) and (2, 1) are each less than
// the other.
bool operator<(const Mat3& a, const Mat3& b)
{
    for (int n = 0; n < 9; ++n)
        if (a[n / 3][n % 3] < b[n / 3][n % 3]) return true;
    return false;
}

bool operator>(const Mat3& a, const Mat3& b)
{
    for (int n = 0; n < 9; ++n)
        if (a[n / 3][n % 3] > b[n / 3][n % 3]) return true;
    return false;
}
