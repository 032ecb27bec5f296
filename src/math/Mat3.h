#pragma once
#include <string>

#include "core/Object.h"
#include "math/Vec3.h"

class Mat4;

// A 3x3 matrix of three Vec3 rows, in the same sense as Mat4's i, j, k: the
// rotation part or a normal matrix. It has no stream record and keeps
// Object's Debug and ToString.
class Mat3 final : public Object
{
public:
    // The identity.
    Mat3() : i(1, 0, 0), j(0, 1, 0), k(0, 0, 1) {}
    // The xyz parts of the rows i, j, k.
    explicit Mat3(const Mat4& m);
    Mat3(const Vec3& i, const Vec3& j, const Vec3& k) : i(i.x, i.y, i.z), j(j.x, j.y, j.z), k(k.x, k.y, k.z) {}

    std::string GetClassName() const override { return "Mat3"; }
    // The adjugate over the determinant (no test for 0).
    virtual Mat3 Inverse() const;

    Mat3 Transpose() const { return Mat3(Vec3(i.x, j.x, k.x), Vec3(i.y, j.y, k.y), Vec3(i.z, j.z, k.z)); }
    float GetDeterminant() const
    {
        return i.x * (j.y * k.z - j.z * k.y) - i.y * (j.x * k.z - j.z * k.x) + i.z * (j.x * k.y - j.y * k.x);
    }
    // "%f, %f, %f; %f, %f, %f; %f, %f, %f;"; not virtual: through Object it is the address text.
    std::string ToString() const;

    // 1 is the second row, 2 the third, any other index the first.
    Vec3& operator[](int n) { return n == 1 ? j : n == 2 ? k : i; }
    const Vec3& operator[](int n) const { return n == 1 ? j : n == 2 ? k : i; }
    // this * b: applies b first.
    Mat3 operator*(const Mat3& b) const
    {
        return Mat3(Row(b.i), Row(b.j), Row(b.k));
    }

    Vec3 i;
    Vec3 j;
    Vec3 k;

private:
    Vec3 Row(const Vec3& r) const
    {
        return Vec3(r.x * i.x + r.y * j.x + r.z * k.x, r.x * i.y + r.y * j.y + r.z * k.y,
                    r.x * i.z + r.y * j.z + r.z * k.z);
    }
};

// True as soon as one of the nine elements, in storage order, is less
// (greater) than the same element of b: not an ordering.
bool operator<(const Mat3& a, const Mat3& b);
bool operator>(const Mat3& a, const Mat3& b);
