// The script API of the math value types as scripts see it: constructors,
// operators, fields, text and the errors of each class, one program run per class.
#include "program/ScriptSnippets.h"

// Rows here pair a one-line script with "ok:" and its returned values, or "error:" and the
// message, where each | marks a line break. Self is argument #1, so a bad first value is reported
// as #2, while Vec3.new(1), called with a dot, puts 1 in the place of self and fails at #1. An
// argument error carries "snippet:1:" when the script calls the function directly, and lacks it
// when the call goes through Vec3(...), an operator or an element assignment. Keep both forms
// apart when adding rows, since the whole text is part of the expectation.
TEST(MathScriptApi, Vec3)
{
    // Lua numbers are doubles printed with 14 digits, so 0.1 stored as a float comes back as
    // 0.10000000149012. Equality is exact at float precision: 3.0000003 is stored as the next
    // float above 3, so the vectors differ. A vector holding NaN still equals itself, because Lua
    // finds the same object on both sides and never calls the operator; a second vector with the
    // same numbers does not. An index loses its fraction, so v[1.9] reads element 1, which is 2,
    // and v[7] = 5 lands in x. Normalize leaves its vector alone: v.x is still 3 afterwards.
    ExpectSnippets({
        // Constructors: a missing component repeats the one before it; one argument is read as text.
        {"local v = Vec3() return v.x, v.y, v.z", "ok: 0, 0, 0"},
        {"local v = Vec3(1, 2) return v.x, v.y, v.z", "ok: 1, 2, 2"},
        {"local v = Vec3(1, 2, 3) return v.x, v.y, v.z", "ok: 1, 2, 3"},
        {"local v = Vec3(4) return v.x, v.y, v.z", "ok: 4, 4, 4"},
        {"local v = Vec3('1,2') return v.x, v.y, v.z", "ok: 1, 2, 2"},
        {"local v = Vec3('1,2,3,4') return v.x, v.y, v.z", "ok: 1, 2, 3"},
        {"local v = Vec3('a,2,3') return v.x, v.y, v.z", "ok: 0, 2, 3"},
        {"local v = Vec3(nil) return v.x, v.y, v.z", "ok: 0, 0, 0"},
        {"local v = Vec3('2', '3') return v.x, v.y, v.z", "ok: 2, 3, 3"},
        {"local v = Vec3(dVec3(0.1, 2, 3)) return v.x, v.y, v.z", "ok: 0.10000000149012, 2, 3"},
        {"local v, text = Vec3:new('1,2,3') local r = {tolua.type(v), v.z, text} v:Release() return unpack(r)", "ok: Vec3, 3, 1,2,3"},
        {"local v, text = Vec3:new_local(5) return v.y, text, type(text)", "ok: 5, 5, string"},
        {"return select('#', Vec3('1,2,3')), select('#', Vec3:new_local(1, 2, 3))", "ok: 1, 1"},
        {"return Vec3(Vec3())", "error: error in function 'new'.|     argument #2 is 'Vec3'; '[no object]' expected.|"},
        {"return Vec3(1, 2, 3, 4)", "error: error in function 'new'.|     argument #2 is 'number'; '[no object]' expected.|"},
        {"return Vec3:new({})", "error: snippet:1: error in function 'new'.|     argument #2 is 'table'; '[no object]' expected.|"},
        {"return Vec3.new(1)", "error: snippet:1: error in function 'new'.|     argument #1 is 'number'; 'Vec3' expected.|"},

        // Fields: x, y, z and their colour names share storage; numbers are narrowed to float.
        {"return Vec3(0.1, 0, 0).x", "ok: 0.10000000149012"},
        {"local v = Vec3() v.r = 1 v.g = 2 v.b = '3' return v.x, v.y, v.z, v.r, v.g, v.b", "ok: 1, 2, 3, 1, 2, 3"},
        {"local v = Vec3() v.z = 0.1 return v.b", "ok: 0.10000000149012"},
        {"local v = Vec3() v.x = 'x'", "error: invalid type in variable assignment.|     value is 'string'; 'number' expected.|"},
        {"local v = Vec3() v.b = nil", "error: invalid type in variable assignment.|     value is 'nil'; 'number' expected.|"},
        {"return Vec3.x", "error: invalid 'self' in accessing variable 'x'"},
        {"return Vec3.b", "error: invalid 'self' in accessing variable 'b'"},
        {"Vec3.g = 1", "error: invalid 'self' in accessing variable 'g'"},

        // Arithmetic: a number applies to each component, a vector component by component.
        {"local v = Vec3(1, 2, 3) + 1 return v.x, v.y, v.z", "ok: 2, 3, 4"},
        {"local v = Vec3(1, 2, 3) - 1 return v.x, v.y, v.z", "ok: 0, 1, 2"},
        {"local v = Vec3(1, 2, 3) * 2 return v.x, v.y, v.z", "ok: 2, 4, 6"},
        {"local v = Vec3(1, 2, 3) / 2 return v.x, v.y, v.z", "ok: 0.5, 1, 1.5"},
        {"local v = Vec3(1, 2, 3) + Vec3(1, 1, 2) return v.x, v.y, v.z", "ok: 2, 3, 5"},
        {"local v = Vec3(1, 2, 3) - Vec3(1, 1, 2) return v.x, v.y, v.z", "ok: 0, 1, 1"},
        {"local v = Vec3(1, 2, 3) * Vec3(1, 1, 2) return v.x, v.y, v.z", "ok: 1, 2, 6"},
        {"local v = Vec3(1, 2, 3) / Vec3(1, 2, 4) return v.x, v.y, v.z", "ok: 1, 1, 0.75"},
        {"local v = Vec3(1, 2, 3) + '2' return v.x, v.y, v.z", "ok: 3, 4, 5"},
        {"local d = Vec3(1, 2, 3) + dVec3(0.5, 0.5, 0.25) return tolua.type(d), d.x, d.z", "ok: dVec3, 1.5, 3.25"},
        {"local a = Vec3(1, 2, 3) local b = a * 2 return a.x, b.x, rawequal(a, b)", "ok: 1, 2, false"},
        {"local v = Vec3(1, -2, 3) / 0 return v.x, v.y, v.z", "ok: inf, -inf, inf"},
        {"local v = Vec3(0, 0, 0) / 0 return v.x ~= v.x", "ok: true"},
        {"return 1 + Vec3()", "error: snippet:1: Attempt to perform operation on an invalid operand"},
        {"return 2 * Vec3()", "error: snippet:1: Attempt to perform operation on an invalid operand"},
        {"return Vec3() + Vec4()", "error: error in function '.add'.|     argument #2 is 'Vec4'; 'const Vec3' expected.|"},
        {"return Vec3() - Vec4()", "error: error in function '.sub'.|     argument #2 is 'Vec4'; 'const Vec3' expected.|"},
        {"return Vec3() * nil", "error: error in function '.mul'.|     argument #2 is 'nil'; 'value' expected.|"},
        {"return Vec3() / 'x'", "error: error in function '.div'.|     argument #2 is 'string'; 'const Vec3' expected.|"},
        {"return -Vec3()", "error: snippet:1: attempt to perform arithmetic on a userdata value"},

        // Comparison: exact equality; no ordering.
        {"return Vec3(1, 2, 3) == Vec3(1, 2, 3), Vec3(1, 2, 3) ~= Vec3(1, 2, 3.0000003), Vec3() == 5", "ok: true, true, false"},
        {"local v = Vec3(0 / 0, 0, 0) return v == v, v == Vec3(0 / 0, 0, 0)", "ok: true, false"},
        {"return Vec3() < Vec3()", "error: snippet:1: Attempt to perform operation on an invalid operand"},
        {"return Vec3() >= Vec3()", "error: snippet:1: Attempt to perform operation on an invalid operand"},
        {"return Vec3() == Vec4()", "ok: false"},

        // Indexing from 0; other indices reach x.
        {"local v = Vec3(1, 2, 3) return v[0], v[1], v[2], v[3], v[-1], v[1.9], v['2']", "ok: 1, 2, 3, 1, 1, 2, 3"},
        {"local v = Vec3(1, 2, 3) v[7] = 5 v[2] = 0.1 return v.x, v.y, v.z", "ok: 5, 2, 0.10000000149012"},
        {"local v = Vec3() v[1] = 'abc'", "error: error in function '.seti'.|     argument #3 is 'string'; 'number' expected.|"},
        {"local v = Vec3() return v[{}] == nil, v.nothing == nil", "ok: true, true"},

        // A nil self names the operator.
        {"return Vec3['.add'](nil, 1)", "error: snippet:1: invalid 'self' in function 'operator+'"},
        {"return Vec3['.sub'](nil, 1)", "error: snippet:1: invalid 'self' in function 'operator-'"},
        {"return Vec3['.mul'](nil, 1)", "error: snippet:1: invalid 'self' in function 'operator*'"},
        {"return Vec3['.div'](nil, 1)", "error: snippet:1: invalid 'self' in function 'operator/'"},
        {"return Vec3['.eq'](nil, Vec3())", "error: snippet:1: invalid 'self' in function 'operator=='"},
        {"return Vec3['.geti'](nil, 1)", "error: snippet:1: invalid 'self' in function 'operator[]'"},
        {"return Vec3['.seti'](nil, 1, 1)", "error: snippet:1: invalid 'self' in function 'operator&[]'"},

        // Methods.
        {"local a, b, c = Vec3(1, 2, 3):xy(), Vec3(1, 2, 3):zy(), Vec3(1, 2, 3):xz() return tolua.type(a), a.x, a.y, b.x, b.y, c.x, c.y", "ok: Vec2, 1, 2, 3, 2, 1, 3"},
        {"return Vec3(3, 4, 0):Length(), Vec3(1, 1, 1):DistanceToPoint(Vec3(4, 5, 1)), Vec3(1, 2, 3):Dot(Vec3(4, 5, 6))", "ok: 5, 5, 32"},
        {"local v = Vec3(3, 0, 4) local n = v:Normalize() return n.x, n.y, n.z, v.x", "ok: 0.60000002384186, 0, 0.80000001192093, 3"},
        {"local n = Vec3(0, 0, 0):Normalize() return n.x, n.y, n.z", "ok: 0, 0, 0"},
        {"local v = Vec3(1, 2, 3):Inverse() return v.x, v.y, v.z", "ok: -1, -2, -3"},
        {"local v = Vec3(1, 0, 0):Cross(Vec3(0, 1, 0)) return v.x, v.y, v.z", "ok: 0, 0, 1"},
        {"local v = Vec3(1, 2, 3) return rawequal(v:Normalize(), v:Normalize())", "ok: false"},
        {"return Vec3():Cross(nil)", "error: snippet:1: error in function 'Cross'.|     argument #2 is 'nil'; 'value' expected.|"},
        {"return Vec3():Cross()", "error: snippet:1: error in function 'Cross'.|     argument #2 is '[no object]'; 'const Vec3' expected.|"},
        {"return Vec3():Dot(Vec3(), 1)", "error: snippet:1: error in function 'Dot'.|     argument #3 is 'number'; '[no object]' expected.|"},
        {"return Vec3.Length(nil)", "error: snippet:1: invalid 'self' in function 'Length'"},
        {"return Vec3.Length()", "error: snippet:1: error in function 'Length'.|     argument #1 is '[no object]'; 'Vec3' expected.|"},
        {"return Vec3.Length(Vec2())", "error: snippet:1: error in function 'Length'.|     argument #1 is 'Vec2'; 'Vec3' expected.|"},
        {"return Vec3.Length(Vec3)", "error: snippet:1: error in function 'Length'.|     argument #1 is 'class Vec3'; 'Vec3' expected.|"},

        // Members of Object.
        {"local v = Vec3(1, 2, 3) return v:GetClassName(), v:GetClass(), v:ToString()", "ok: Vec3, 0, 1.000000, 2.000000, 3.000000"},
        {"return Vec3(0.5, -1, 1e6):ToString()", "ok: 0.500000, -1.000000, 1000000.000000"},
    });
}

// A single argument takes the text form even when it is a number: Vec2(4) gives 4, 4, and
// Vec2:new(3) hands back the text 3 as a second result. In '1,2,3' the third number is dropped,
// and in 'a,2' the unreadable part becomes 0. Three separate numbers, or a vector, fit no form.
// The error then describes the form without arguments, which expects '[no object]' at #2, rather
// than the closest match, so Vec2(1, 2, 3) complains about its first number and not its third.
// Calling the class keeps just the object; new and new_local return the text too.
TEST(MathScriptApi, Vec2)
{
    // The colour names share storage with the coordinates, so writing r = 0.1 is read back through
    // x, narrowed to float. Normalize turns 3, 4 into 0.6 and 0.8 at float precision and returns a
    // zero vector as zeros instead of NaN. Passing nil for a vector argument is reported as
    // "'value' expected", while a vector of another class gets "'const Vec2' expected". A nil self
    // passes the type check and is caught later as an invalid 'self'. With no equality operator,
    // two vectors holding 1, 2 are unequal, and v[1] is nil because indexing does not exist
    // either.
    ExpectSnippets({
        {"local v = Vec2() return v.x, v.y", "ok: 0, 0"},
        {"local v = Vec2(1, 2) return v.x, v.y", "ok: 1, 2"},
        {"local a, b = Vec2(4), Vec2('4') return a.x, a.y, b.x, b.y", "ok: 4, 4, 4, 4"},
        {"local a, b, c = Vec2('1,2'), Vec2('1,2,3'), Vec2('a,2') return a.x, a.y, b.x, b.y, c.x, c.y", "ok: 1, 2, 1, 2, 0, 2"},
        {"local v, text = Vec2:new_local('1,2') return v.y, text", "ok: 2, 1,2"},
        {"local v, text = Vec2:new(3) local r = {v.x, v.y, text} v:Release() return unpack(r)", "ok: 3, 3, 3"},
        {"return select('#', Vec2('1,2'))", "ok: 1"},
        {"return Vec2(1, 2, 3)", "error: error in function 'new'.|     argument #2 is 'number'; '[no object]' expected.|"},
        {"return Vec2(Vec2())", "error: error in function 'new'.|     argument #2 is 'Vec2'; '[no object]' expected.|"},
        {"return Vec2(Vec3())", "error: error in function 'new'.|     argument #2 is 'Vec3'; '[no object]' expected.|"},

        {"local v = Vec2() v.r = 0.1 v.g = 2 return v.x, v.y, v.g", "ok: 0.10000000149012, 2, 2"},
        {"local v = Vec2() v.y = {}", "error: invalid type in variable assignment.|     value is 'table'; 'number' expected.|"},
        {"return Vec2.g", "error: invalid 'self' in accessing variable 'g'"},

        {"local a, b = Vec2(3, 4):Normalize(), Vec2(0, 0):Normalize() return a.x, a.y, b.x, b.y", "ok: 0.60000002384186, 0.80000001192093, 0, 0"},
        {"return Vec2(3, 4):Length(), Vec2(1, 1):DistanceToPoint(Vec2(4, 5))", "ok: 5, 5"},
        {"return Vec2(1, 2):ToString()", "ok: 1.000000, 2.000000"},
        {"return Vec2():DistanceToPoint(nil)", "error: snippet:1: error in function 'DistanceToPoint'.|     argument #2 is 'nil'; 'value' expected.|"},
        {"return Vec2():DistanceToPoint(Vec3())", "error: snippet:1: error in function 'DistanceToPoint'.|     argument #2 is 'Vec3'; 'const Vec2' expected.|"},
        {"return Vec2.ToString(nil)", "error: snippet:1: invalid 'self' in function 'ToString'"},
        {"return Vec2.Normalize(nil)", "error: snippet:1: invalid 'self' in function 'Normalize'"},

        // No operators: only the same object equals itself.
        {"local v = Vec2(1, 2) return v == Vec2(1, 2), v == v, v[1] == nil", "ok: false, true, true"},
        {"return Vec2(1, 2) + Vec2(1, 2)", "error: snippet:1: Attempt to perform operation on an invalid operand"},
        {"return Vec2(1, 2) * 2", "error: snippet:1: Attempt to perform operation on an invalid operand"},
        {"local v = Vec2() return v:GetClassName(), v:GetClass()", "ok: Vec2, 0"},
    });
}

// Two numeric strings count as numbers, so Vec4('1', '2') becomes 1, 2, 2, 2, while a single
// string is split at its commas and numbers beyond the fourth are dropped. A Vec3 needs a number
// after it to supply w; a Vec3 alone fits no form. Calling the class returns one value, but
// new_local('1,2') returns two, the second being the text. Indices outside 0 to 3 reach w here,
// whereas in Vec3 they reach x: v[4] and v[-1] both read 4, and v[7] = 9 changes w. A fraction is
// cut off, so v[2.9] reads z, which is 3.
TEST(MathScriptApi, Vec4)
{
    // The operators present are vector plus vector, vector times number, and equality. A wrong
    // operand for one of these gives an argument error naming '.add' or '.mul', while minus and
    // divide, which the class lacks, give the general operand error, as does a number on the left.
    // A sum is a new object: adding 1, 2, 3, 4 and 1, 1, 1, 2 gives x 2 and w 6, and both operands
    // keep their own w, 4 and 2. The NaN row passes for v == v because Lua does not call the
    // operator for one and the same object.
    ExpectSnippets({
        {"local v = Vec4() return v.x, v.y, v.z, v.w", "ok: 0, 0, 0, 0"},
        {"local v = Vec4(1, 2) return v.x, v.y, v.z, v.w", "ok: 1, 2, 2, 2"},
        {"local v = Vec4(1, 2, 3) return v.x, v.y, v.z, v.w", "ok: 1, 2, 3, 3"},
        {"local v = Vec4(1, 2, 3, 4) return v.x, v.y, v.z, v.w", "ok: 1, 2, 3, 4"},
        {"local v = Vec4(5) return v.x, v.y, v.z, v.w", "ok: 5, 5, 5, 5"},
        {"local v = Vec4('1,2,3,4,5') return v.x, v.y, v.z, v.w", "ok: 1, 2, 3, 4"},
        {"local v = Vec4('0.5') return v.x, v.y, v.z, v.w", "ok: 0.5, 0.5, 0.5, 0.5"},
        {"local v = Vec4('1', '2') return v.x, v.y, v.z, v.w", "ok: 1, 2, 2, 2"},
        {"local v = Vec4(Vec3(1, 2, 3), 1) return v.x, v.y, v.z, v.w", "ok: 1, 2, 3, 1"},
        {"local v, text = Vec4:new(5) local r = {v.w, text, type(text)} v:Release() return unpack(r)", "ok: 5, 5, string"},
        {"return select('#', Vec4('1,2')), select('#', Vec4:new_local('1,2'))", "ok: 1, 2"},
        {"return Vec4(Vec3(1, 2, 3))", "error: error in function 'new'.|     argument #2 is 'Vec3'; '[no object]' expected.|"},
        {"return Vec4(Vec4())", "error: error in function 'new'.|     argument #2 is 'Vec4'; '[no object]' expected.|"},
        {"return Vec4.new(1, 2)", "error: snippet:1: error in function 'new'.|     argument #1 is 'number'; 'Vec4' expected.|"},

        {"local v = Vec4() v.a = 0.5 v.r = 1 v.g = 2 v.b = 3 return v.x, v.y, v.z, v.w", "ok: 1, 2, 3, 0.5"},
        {"local v = Vec4() v.x = 0.1 return v.r", "ok: 0.10000000149012"},
        {"return Vec4.a", "error: invalid 'self' in accessing variable 'a'"},
        {"local v = Vec4() v.w = true", "error: invalid type in variable assignment.|     value is 'boolean'; 'number' expected.|"},

        {"local v = Vec4(1, 2, 3, 4) return v[0], v[1], v[2.9], v[3], v[4], v[-1]", "ok: 1, 2, 3, 4, 4, 4"},
        {"local v = Vec4(1, 2, 3, 4) v[7] = 9 v[0] = '8' return v.x, v.w", "ok: 8, 9"},
        {"local v = Vec4() v[1] = 'abc'", "error: error in function '.seti'.|     argument #3 is 'string'; 'number' expected.|"},

        {"local a, b = Vec4(1, 2, 3, 4), Vec4(1, 1, 1, 2) local c = a + b return c.x, c.w, a.w, b.w", "ok: 2, 6, 4, 2"},
        {"local v = Vec4(1, 2, 3, 4) * 2 return v.x, v.y, v.z, v.w", "ok: 2, 4, 6, 8"},
        {"local v = Vec4(1, 2, 3, 4) * '2' return v.x", "ok: 2"},
        {"return Vec4() + 1", "error: error in function '.add'.|     argument #2 is 'number'; 'const Vec4' expected.|"},
        {"return Vec4() + nil", "error: error in function '.add'.|     argument #2 is 'nil'; 'value' expected.|"},
        {"return Vec4() * Vec4()", "error: error in function '.mul'.|     argument #2 is 'Vec4'; 'number' expected.|"},
        {"return 2 * Vec4()", "error: snippet:1: Attempt to perform operation on an invalid operand"},
        {"return Vec4() - Vec4()", "error: snippet:1: Attempt to perform operation on an invalid operand"},
        {"return Vec4() / 2", "error: snippet:1: Attempt to perform operation on an invalid operand"},
        {"return Vec4(1, 2, 3, 4) == Vec4(1, 2, 3, 4), Vec4() == 1", "ok: true, false"},
        {"local v = Vec4(0 / 0) return v == v, v == Vec4(0 / 0)", "ok: true, false"},
        {"return Vec4['.mul'](nil, 2)", "error: snippet:1: invalid 'self' in function 'operator*'"},

        {"local v = Vec4(1, 2, 3, 4) local a, b = v:xy(), v:xyz() return tolua.type(a), a.x, a.y, tolua.type(b), b.z", "ok: Vec2, 1, 2, Vec3, 3"},
        {"return Vec4.xyz(nil)", "error: snippet:1: invalid 'self' in function 'xyz'"},
        // No ToString of its own: the text of Object, the address.
        {"local v = Vec4() return v:GetClassName(), v:GetClass(), v:ToString() == Object:GetAddress(v)", "ok: Vec4, 0, true"},
    });
}

// Components are doubles, but not every path keeps that precision. Three separate numbers or a
// field assignment do, so d.x == 0.1 holds. One argument goes through text, which makes dVec3(1 /
// 3).x differ from 1 / 3, and a Vec3 brings components already narrowed to float. With two or
// three numbers, new and new_local also return those numbers after the object, converted from
// strings where needed; with one argument they return its text. Calling the class returns the
// object alone, which is why select counts 1. Rows that compare with == inside the script catch
// losses that 14 printed digits could hide.
TEST(MathScriptApi, dVec3)
{
    // Addition and subtraction accept a Vec3 and give a dVec3, but multiplication and division
    // refuse one; a plain number works for multiplying and dividing and not for adding. The number
    // is narrowed to float first, so 1 * 0.1 gives 0.10000000149012. Dot also loses precision,
    // while DistanceToPoint returns exactly 0.1. Dividing 1, -2, 0 by zero raises no error: it
    // gives inf, -inf and NaN, the last found by comparing z with itself. Equality sees a
    // difference of 0.0000000000001, which a float near 3 could not hold. Indices other than 0 to
    // 2 reach x, for reading and writing.
    ExpectSnippets({
        {"local d = dVec3() return d.x, d.y, d.z", "ok: 0, 0, 0"},
        {"local d = dVec3(1, 2) return d.x, d.y, d.z", "ok: 1, 2, 2"},
        {"local d = dVec3(1, 2, 3) return d.x, d.y, d.z", "ok: 1, 2, 3"},
        {"local d, a, b = dVec3:new(1, 2) local r = {d.z, a, b, type(a)} d:Release() return unpack(r)", "ok: 2, 1, 2, number"},
        {"local d, a, b, c = dVec3:new_local('1', '2', '3') return d.z, a, b, c, type(a)", "ok: 3, 1, 2, 3, number"},
        {"local d, text = dVec3:new_local(5) return d.x, d.z, text, type(text)", "ok: 5, 5, 5, string"},
        {"local a, b = dVec3('1,2'), dVec3('1,2,3,4') return a.z, b.z", "ok: 2, 3"},
        {"return select('#', dVec3(1, 2, 3))", "ok: 1"},
        {"return dVec3(1 / 3).x == 1 / 3, dVec3(1 / 3, 1 / 3, 1 / 3).x == 1 / 3", "ok: false, true"},
        {"return dVec3(Vec3(0.1, 0, 0)).x", "ok: 0.10000000149012"},
        {"return dVec3(dVec3())", "error: error in function 'new'.|     argument #2 is 'dVec3'; '[no object]' expected.|"},

        {"local d = dVec3() d.x = 0.1 d.g = 2 d.b = 3 return d.x == 0.1, d.r, d.y, d.z", "ok: true, 0.1, 2, 3"},
        {"return dVec3.r", "error: invalid 'self' in accessing variable 'r'"},
        {"local d = dVec3() d.y = 'y'", "error: invalid type in variable assignment.|     value is 'string'; 'number' expected.|"},

        {"local d = dVec3(1, 2, 3) + Vec3(1, 1, 1) return tolua.type(d), d.x, d.z", "ok: dVec3, 2, 4"},
        {"local d = dVec3(1, 2, 3) - Vec3(1, 1, 1) return tolua.type(d), d.x, d.z", "ok: dVec3, 0, 2"},
        {"local d = dVec3(1, 2, 3) + dVec3(0.5, 0.5, 0.5) return d.x, d.y, d.z", "ok: 1.5, 2.5, 3.5"},
        {"local d = dVec3(1, 2, 3) - dVec3(0.5, 0.5, 0.5) return d.x, d.y, d.z", "ok: 0.5, 1.5, 2.5"},
        {"local d = dVec3(1, 2, 3) * dVec3(2, 2, 0.5) return d.x, d.y, d.z", "ok: 2, 4, 1.5"},
        {"local d = dVec3(1, 2, 3) / dVec3(2, 2, 0.5) return d.x, d.y, d.z", "ok: 0.5, 1, 6"},
        {"local d = dVec3(1, 2, 3) * 2 return d.x, d.y, d.z", "ok: 2, 4, 6"},
        {"local d = dVec3(1, 1, 1) * 0.1 return d.x == 0.1, d.x", "ok: false, 0.10000000149012"},
        {"local d = dVec3(1, -2, 0) / 0 return d.x, d.y, d.z ~= d.z", "ok: inf, -inf, true"},
        {"return dVec3() * Vec3()", "error: error in function '.mul'.|     argument #2 is 'Vec3'; 'const dVec3' expected.|"},
        {"return dVec3() / Vec3()", "error: error in function '.div'.|     argument #2 is 'Vec3'; 'const dVec3' expected.|"},
        {"return dVec3() + 1", "error: error in function '.add'.|     argument #2 is 'number'; 'const dVec3' expected.|"},
        {"return dVec3() - 1", "error: error in function '.sub'.|     argument #2 is 'number'; 'const dVec3' expected.|"},
        {"return 2 * dVec3()", "error: snippet:1: Attempt to perform operation on an invalid operand"},
        {"return dVec3() < dVec3()", "error: snippet:1: Attempt to perform operation on an invalid operand"},

        {"local d = dVec3(1, 2, 3) return d == 1, d == dVec3(1, 2, 3), d == dVec3(1, 2, 3.0000000000001)", "ok: false, true, false"},
        {"local d = dVec3(0 / 0, 0, 0) return d == d, d == dVec3(0 / 0, 0, 0)", "ok: true, false"},
        {"local d = dVec3(1, 2, 3) return d[0], d[1], d[2], d[3], d[-1]", "ok: 1, 2, 3, 1, 1"},
        {"local d = dVec3(1, 2, 3) d[5] = 7 d[2] = 0.1 return d.x, d.z == 0.1", "ok: 7, true"},
        {"return dVec3['.geti'](nil, 0)", "error: snippet:1: invalid 'self' in function 'operator[]'"},

        {"return dVec3(3, 4, 0):Length(), dVec3(0, 0, 0):DistanceToPoint(dVec3(1, 2, 2)), dVec3(0, 0, 0):DistanceToPoint(Vec3(1, 2, 2))", "ok: 5, 3, 3"},
        {"return dVec3(0, 0, 0):DistanceToPoint(dVec3(0.1, 0, 0)) == 0.1", "ok: true"},
        {"return dVec3(1, 2, 3):Dot(dVec3(4, 5, 6)), dVec3(0.1, 0, 0):Dot(dVec3(1, 0, 0)) == 0.1", "ok: 32, false"},
        {"local d = dVec3(1, 0, 0):Cross(dVec3(0, 1, 0)) return d.x, d.y, d.z", "ok: 0, 0, 1"},
        {"local a, b = dVec3(0, 3, 4):Normalize(), dVec3(0, 0, 0):Normalize() return a.y, a.z, b.x, b.y, b.z", "ok: 0.6, 0.8, 0, 0, 0"},
        {"local d = dVec3(1, 2, 3):Inverse() return d.x, d.y, d.z", "ok: -1, -2, -3"},
        {"return dVec3():Cross(nil)", "error: snippet:1: error in function 'Cross'.|     argument #2 is 'nil'; 'value' expected.|"},
        {"return dVec3():Cross()", "error: snippet:1: error in function 'Cross'.|     argument #2 is '[no object]'; 'const dVec3' expected.|"},
        {"return dVec3():DistanceToPoint(Vec4())", "error: snippet:1: error in function 'DistanceToPoint'.|     argument #2 is 'Vec4'; 'const dVec3' expected.|"},
        {"return dVec3.Length(nil)", "error: snippet:1: invalid 'self' in function 'Length'"},

        {"local d = dVec3(1, 2, 3) return d:GetClassName(), d:GetClass(), d:ToString()", "ok: dVec3, 0, 1.000000, 2.000000, 3.000000"},
    });
}

// A plane's distance is the dot product of its first three numbers with the point, plus the
// fourth: 1, 2, 3, 4 at (0, 0, 1) gives 3 + 4 = 7. Inverse returns a negated copy, while Invert
// changes the plane itself and returns nothing. Normalize leaves the fourth number as it was, so
// 0, 2, 0, 4 measures 4 at the origin and 5 at y = 1. IntersectsLine accepts a line running
// against the normal; the opposite direction needs true as last argument, and a parallel line
// fails either way. On failure the hit vector keeps its 9.
TEST(MathScriptApi, PlaneAndQuat)
{
    // Quat prints x, y, z, w with commas and no spaces, so the ", " in an expected result
    // separates two returned values. The angle form is in degrees and uses the axis as given: 90
    // about (0, 2, 0) has y = 2 * sin 45 = 1.414214. Inverse negates x, y and z without dividing
    // by the length, and like Normalize leaves the original unchanged. Multiplying two quarter
    // turns about y gives the half turn 0, 1, 0, 0; Slerp at 0.5 gives an eighth, with sin 22.5 =
    // 0.382683. Without an equality operator, two default quaternions are unequal.
    ExpectSnippets({
        // Plane.
        {"local p = Plane() return p:DistanceToPoint(1, 2, 3), tolua.type(Plane:new())", "ok: 0, Plane"},
        {"local p = Plane(Vec3(0, 5, 0), Vec3(0, 1, 0)) return p:DistanceToPoint(Vec3(0, 7, 0)), p:DistanceToPoint(0, 7, 0)", "ok: 2, 2"},
        {"local p = Plane(1, 2, 3, 4) local q = p:Inverse() return p:DistanceToPoint(0, 0, 1), q:DistanceToPoint(0, 0, 1)", "ok: 7, -7"},
        {"local p = Plane(1, 2, 3, 4) local r = {p:Invert()} return #r, p:DistanceToPoint(0, 0, 1)", "ok: 0, -7"},
        {"local p = Plane(0, 2, 0, 4) p:Normalize() return p:DistanceToPoint(0, 0, 0), p:DistanceToPoint(0, 1, 0)", "ok: 4, 5"},
        {"local p, h = Plane(0, 1, 0, 0), Vec3(9, 9, 9) return p:IntersectsLine(Vec3(0, 1, 0), Vec3(0, -3, 0), h), h.x, h.y, h.z", "ok: true, 0, 0, 0"},
        {"local p, h = Plane(0, 1, 0, 0), Vec3(9, 9, 9) local r = p:IntersectsLine(Vec3(0, -1, 0), Vec3(0, 3, 0), h) return r, h.y, p:IntersectsLine(Vec3(0, -1, 0), Vec3(0, 3, 0), h, true), h.y", "ok: false, 9, true, 0"},
        {"local p, h = Plane(0, 1, 0, 0), Vec3(9, 9, 9) return p:IntersectsLine(Vec3(0, 1, 0), Vec3(1, 1, 0), h, true), h.y", "ok: false, 9"},
        {"return Plane(0, 1, 0, 0):IntersectsLine(Vec3(0, 1, 0), Vec3(0, -1, 0), nil)", "error: snippet:1: error in function 'IntersectsLine'.|     argument #4 is 'nil'; 'value' expected.|"},
        {"local v = Plane(1, 0, 0, -1):IntersectsPlanes(Plane(0, 1, 0, -2), Plane(0, 0, 1, -3)) return tolua.type(v), v.x, v.y, v.z", "ok: Vec3, 1, 2, 3"},
        {"return Plane(Vec3(), Vec3(), 1)", "error: error in function 'new'.|     argument #2 is 'Vec3'; '[no object]' expected.|"},
        {"return Plane(1, 2, 3)", "error: error in function 'new'.|     argument #2 is 'number'; '[no object]' expected.|"},
        {"return Plane():DistanceToPoint(Vec4())", "error: snippet:1: error in function 'DistanceToPoint'.|     argument #2 is 'Vec4'; 'const Vec3' expected.|"},
        {"return Plane.Invert(nil)", "error: snippet:1: invalid 'self' in function 'Invert'"},
        {"local p = Plane(1, 2, 3, 4) return p:GetClassName(), p:ToString() == Object:GetAddress(p), p == Plane(1, 2, 3, 4)", "ok: Plane, true, false"},
        {"return Plane() + 1", "error: snippet:1: Attempt to perform operation on an invalid operand"},

        // Quat.
        {"return Quat():ToString(), Quat(1, 2, 3, 4):ToString()", "ok: 0.000000,0.000000,0.000000,1.000000, 1.000000,2.000000,3.000000,4.000000"},
        {"local q, text = Quat:new_local('1,2') return q:ToString(), text", "ok: 1.000000,2.000000,2.000000,2.000000, 1,2"},
        {"local q, text = Quat:new(5) local r = {q:ToString(), text} q:Release() return unpack(r)", "ok: 5.000000,5.000000,5.000000,5.000000, 5"},
        {"return select('#', Quat('1,2'))", "ok: 1"},
        {"return Quat(90, Vec3(0, 2, 0)):ToString()", "ok: 0.000000,1.414214,0.000000,0.707107"},
        {"return Quat(Vec3(90, 0, 0)):ToString()", "ok: -0.707107,0.000000,0.000000,0.707107"},
        {"return Quat(1, nil)", "error: error in function 'new'.|     argument #2 is 'number'; '[no object]' expected.|"},
        {"return Quat(Vec4())", "error: error in function 'new'.|     argument #2 is 'Vec4'; '[no object]' expected.|"},
        {"local q = Quat(1, 2, 3, 4) local i = q:Inverse() return i:ToString(), q:ToString()", "ok: -1.000000,-2.000000,-3.000000,4.000000, 1.000000,2.000000,3.000000,4.000000"},
        {"local q = Quat(0, 0, 3, 4) local n = q:Normalize() return n:ToString(), q:ToString()", "ok: 0.000000,0.000000,0.600000,0.800000, 0.000000,0.000000,3.000000,4.000000"},
        {"return Quat(0, 0.7071068, 0, 0.7071068):Multiply(Quat(0, 0.7071068, 0, 0.7071068)):ToString()", "ok: 0.000000,1.000000,0.000000,0.000000"},
        {"return Quat(0, 0, 0, 1):Slerp(Quat(0, 0.7071068, 0, 0.7071068), 0.5):ToString()", "ok: 0.000000,0.382683,0.000000,0.923880"},
        {"return Quat():Slerp(Quat())", "error: snippet:1: error in function 'Slerp'.|     argument #3 is '[no object]'; 'number' expected.|"},
        {"return Quat():Multiply(nil)", "error: snippet:1: error in function 'Multiply'.|     argument #2 is 'nil'; 'value' expected.|"},
        {"return Quat.ToString(nil)", "error: snippet:1: invalid 'self' in function 'ToString'"},
        {"return Quat.Normalize(Vec4())", "error: snippet:1: error in function 'Normalize'.|     argument #1 is 'Vec4'; 'Quat' expected.|"},
        {"return Quat() == Quat(), Quat():GetClassName(), Quat():GetClass()", "ok: false, Quat, 0"},
        {"return Quat() * Quat()", "error: snippet:1: Attempt to perform operation on an invalid operand"},
    });
}

TEST(MathScriptApi, Mat3AndMat4)
{
    // In the product row, b doubles (1, 1, 1) and adds 5 to x, giving (7, 2, 2); a then turns that
    // into (-2, 7, 2) and adds (1, 2, 3), giving -1, 9, 5 by either grouping. Mat4's Normalize
    // scales i, j and k by their four-number length, so 0, 0, 3, 4 becomes 0.6 and 0.8 in z and w,
    // a zero row becomes NaN, and t keeps its values. A Mat3 made from a Mat4 takes the first
    // three numbers of the first three rows. Mat3 has no row fields and no equality operator, and
    // refuses a Vec3 factor.
    ExpectSnippets({
        // Mat4 constructors: sixteen numbers with identity defaults, text, four rows.
        {"return Mat4():ToString()", "ok: 1.000000, 0.000000, 0.000000, 0.000000;|0.000000, 1.000000, 0.000000, 0.000000;|0.000000, 0.000000, 1.000000, 0.000000;|0.000000, 0.000000, 0.000000, 1.000000;"},
        {"local m = Mat4:new(2) local r = {m.i.x, m.i.y, m.j.y, m.k.z, m.t.w, m.t.x} m:Release() return unpack(r)", "ok: 2, 0, 1, 1, 1, 0"},
        {"local m = Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) return m.i.w, m.j.x, m.k.z, m.t.x, m.t.w", "ok: 4, 5, 11, 13, 16"},
        {"local m, text = Mat4:new_local('1,2,3') return m.i.x, m.i.y, m.i.z, m.i.w, m.j.y, m.t.w, text", "ok: 1, 2, 3, 0, 0, 0, 1,2,3"},
        {"return select('#', Mat4('1,2,3')), Mat4('1,2,3').j.y", "ok: 1, 0"},
        {"local m = Mat4('5') return m.i.x, m.j.y, m.t.w", "ok: 5, 1, 1"},
        {"local m, text = Mat4:new_local(nil) return m.i.x, m.j.y, m.t.w, text == ''", "ok: 0, 0, 0, true"},
        {"local m = Mat4(Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9), Vec3(10, 11, 12)) return m.i.z, m.i.w, m.k.w, m.t.x, m.t.w", "ok: 3, 0, 0, 10, 1"},
        {"local m = Mat4(Vec4(1), Vec4(2), Vec4(3), Vec4(4)) return m.i.w, m.j.x, m.k.y, m.t.w", "ok: 1, 2, 3, 4"},
        {"return Mat4(Vec3(), Vec3(), Vec3())", "error: error in function 'new'.|     argument #2 is 'Vec3'; '[no object]' expected.|"},
        {"return Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17)", "error: error in function 'new'.|     argument #2 is 'number'; '[no object]' expected.|"},

        // Rows: indexing copies from 0 (other indices reach i); the fields alias the rows.
        {"local m = Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) return m[0].x, m[1].x, m[2.9].x, m[3].x, m[4].x, m[-1].x, tolua.type(m[1])", "ok: 1, 5, 9, 13, 1, 1, Vec4"},
        {"local m = Mat4() m[7] = Vec4(9) m[3] = Vec4(1, 2, 3, 1) return m.i.x, m.i.w, m.t.y", "ok: 9, 9, 2"},
        {"local m = Mat4() m[0].x = 5 local a = m.i.x m.i.x = 5 return a, m.i.x, m[0].x", "ok: 1, 5, 5"},
        {"local m, v = Mat4(), Vec4(1, 2, 3, 4) m.t = v v.x = 7 return m.t.x, m.t.w", "ok: 1, 4"},
        {"local m = Mat4() return rawequal(m.i, m.i), rawequal(m[0], m[0])", "ok: true, false"},
        {"local m = Mat4() m.i = nil", "error: invalid type in variable assignment.|     value is 'nil'; 'value' expected.|"},
        {"local m = Mat4() m.j = Vec3()", "error: invalid type in variable assignment.|     value is 'Vec3'; 'Vec4' expected.|"},
        {"return Mat4.i", "error: invalid 'self' in accessing variable 'i'"},
        {"local m = Mat4() m[1] = Vec3()", "error: error in function '.seti'.|     argument #3 is 'Vec3'; 'Vec4' expected.|"},
        {"return Mat4['.geti'](nil, 1)", "error: snippet:1: invalid 'self' in function 'operator[]'"},
        {"return Mat4['.seti'](nil, 1, Vec4())", "error: snippet:1: invalid 'self' in function 'operator&[]'"},

        // Products: matrix times matrix applies the right one first; matrix times point.
        {"local m = Mat4() m.t = Vec4(1, 2, 3, 1) local p = m * Vec3(1, 1, 1) return tolua.type(p), p.x, p.y, p.z", "ok: Vec3, 2, 3, 4"},
        {"local a = Mat4(Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(1, 2, 3)) local b = Mat4(Vec3(2, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 2), Vec3(5, 0, 0)) local p = Vec3(1, 1, 1) local q, r = (a * b) * p, a * (b * p) return q.x, q.y, q.z, r.x, r.y, r.z", "ok: -1, 9, 5, -1, 9, 5"},
        {"return Mat4() * Vec4()", "error: error in function '.mul'.|     argument #2 is 'Vec4'; 'const Vec3' expected.|"},
        {"return Mat4() * 2", "error: error in function '.mul'.|     argument #2 is 'number'; 'const Vec3' expected.|"},
        {"return 2 * Mat4()", "error: snippet:1: Attempt to perform operation on an invalid operand"},
        {"return Mat4() + Mat4()", "error: snippet:1: Attempt to perform operation on an invalid operand"},
        {"return Mat4['.mul'](nil, Mat4())", "error: snippet:1: invalid 'self' in function 'operator*'"},
        {"local m = Mat4(2) return m == Mat4(2), m == Mat4(), m == m, Mat4() == 1", "ok: true, false, true, false"},
        {"return Mat4() < Mat4()", "error: snippet:1: Attempt to perform operation on an invalid operand"},

        // Methods.
        {"local m = Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16):Transpose() return m.i.y, m.j.x, m.t.x, m.i.w", "ok: 5, 2, 4, 13"},
        {"local m = Mat4(Vec3(2, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 2), Vec3(1, 2, 3)) local n = m:Inverse() return n.i.x, n.t.x, n.t.y, n.t.z, m.i.x", "ok: 0.5, -0.5, -1, -1.5, 2"},
        {"local m = Mat4(Vec3(2, 0, 0), Vec3(0, 3, 0), Vec3(0, 0, 4), Vec3(1, 2, 3)) local t, s = m:GetTranslation(), m:GetScale() return tolua.type(t), t.x, t.y, t.z, s.x, s.y, s.z", "ok: Vec3, 1, 2, 3, 2, 3, 4"},
        {"local m = Mat4(Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3()) local q, r = m:GetQuaternion(), m:GetRotation() return tolua.type(q), q:ToString(), tolua.type(r), math.floor(r.y + 0.5)", "ok: Quat, 0.000000,-0.707107,0.000000,0.707107, Vec3, 90"},
        {"local m = Mat4(Vec4(2, 0, 0, 0), Vec4(0, 0, 3, 4), Vec4(0, 0, 0, 0), Vec4(1, 2, 3, 1)) local n = m:Normalize() return n.i.x, n.j.z, n.j.w, n.k.x ~= n.k.x, n.t.x, m.i.x", "ok: 1, 0.60000002384186, 0.80000001192093, true, 1, 2"},
        {"local m = Mat4(Vec3(1, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3()):Inverse() return m.i.x ~= m.i.x or m.i.x == math.huge or m.i.x == -math.huge", "ok: true"},
        {"return Mat4.Inverse(nil)", "error: snippet:1: invalid 'self' in function 'Inverse'"},
        {"return Mat4():GetScale(1)", "error: snippet:1: error in function 'GetScale'.|     argument #2 is 'number'; '[no object]' expected.|"},
        {"local m = Mat4() return m:GetClassName(), m:GetClass()", "ok: Mat4, 0"},

        // Mat3.
        {"local m = Mat3() return m[0].x, m[1].y, m[2].z, m[0].y", "ok: 1, 1, 1, 0"},
        {"local m = Mat3(Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 10)) return m[0].z, m[1].x, m[2].z, m[3].x, m[-1].y, tolua.type(m[1])", "ok: 3, 4, 10, 1, 2, Vec3"},
        {"local m = Mat3(Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)) return m[0].z, m[1].x, m[2].z", "ok: 3, 5, 11"},
        {"local m = Mat3() m[7] = Vec3(5, 6, 7) m[0].x = 9 return m[0].x, m[0].z, m[1].y", "ok: 5, 7, 1"},
        {"local m = Mat3(Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9)):Transpose() return m[0].y, m[1].x, m[2].x", "ok: 4, 2, 3"},
        {"local m = Mat3(Vec3(2, 0, 0), Vec3(0, 4, 0), Vec3(0, 0, 8)) local i, p = m:Inverse(), m * m return i[1].y, i[2].z, p[2].z, tolua.type(p)", "ok: 0.25, 0.125, 64, Mat3"},
        {"local a = Mat3(Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1)) local b = Mat3(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 2)) local p = a * b return p[0].y, p[1].x, p[2].z", "ok: 1, -1, 2"},
        {"return Mat3() * Vec3()", "error: error in function '.mul'.|     argument #2 is 'Vec3'; 'const Mat3' expected.|"},
        {"return Mat3() * Mat4()", "error: error in function '.mul'.|     argument #2 is 'Mat4'; 'const Mat3' expected.|"},
        {"return Mat3(Vec3())", "error: error in function 'new'.|     argument #2 is 'Vec3'; '[no object]' expected.|"},
        {"local m = Mat3() m[0] = Vec4()", "error: error in function '.seti'.|     argument #3 is 'Vec4'; 'Vec3' expected.|"},
        {"return Mat3.Transpose(nil)", "error: snippet:1: invalid 'self' in function 'Transpose'"},
        {"local m = Mat3() return m == Mat3(), m == m, m.i == nil", "ok: false, true, true"},
    });
}

// Six numbers are sorted into min and max on each axis, so 1, 2, 3, 0, 0, 0 still has its min at
// zero. Two vectors are taken as they stand, and a reversed pair gives size -1. The radius is half
// the diagonal: sides 2, 2, 1 have diagonal 3 and radius 1.5. Reading b.min twice gives the same
// object, so b.min.x = -1 changes the box. Assigning a vector copies it, so later changes to v are
// not seen. After changing min or max, call Update, or the centre and size stay at their old
// values.
TEST(MathScriptApi, AABB)
{
    // With radius 0.5 the box reaches from -0.5 to 1.5, so the point (1.5, 1, -0.5) lies exactly
    // on its faces and counts as inside; the box starting at 1.5 touches in the same way. Distance
    // is measured from the surface and stops at zero: a point 2 away gives 1 with margin 1 and 0
    // with margin 5. IntersectsPlane returns 1 when the whole box is on the plane's positive side,
    // -1 on the negative side and 0 when cut. For y - 0.5, corners at y = 0 and y = 1 fall on
    // opposite sides, giving 0.
    ExpectSnippets({
        {"local b = AABB() return b.min.x, b.max.y, b.center.z, b.size.x, b.radius", "ok: 0, 0, 0, 0, 0"},
        {"local b = AABB:new(1, 2, 3, 0, 0, 0) local r = {b.min.x, b.min.z, b.max.x, b.max.z, b.center.y, b.size.z} b:Release() return unpack(r)", "ok: 0, 0, 1, 3, 1, 3"},
        {"local b = AABB(0, 0, 0, 2, 2, 1) return b.radius", "ok: 1.5"},
        {"local b = AABB(Vec3(1, 1, 1), Vec3(0, 0, 0)) return b.size.x, b.center.x, b.min.x", "ok: -1, 0.5, 1"},
        {"return AABB(Vec3())", "error: error in function 'new'.|     argument #2 is 'Vec3'; '[no object]' expected.|"},
        {"return AABB(1, 2, 3, 4, 5)", "error: error in function 'new'.|     argument #2 is 'number'; '[no object]' expected.|"},

        // Tests: faces count as inside; the radius or margin grows the box on every side.
        {"local b = AABB(0, 0, 0, 1, 1, 1) return b:IntersectsPoint(Vec3(1, 1, 1)), b:IntersectsPoint(Vec3(1.5, 1, 1)), b:IntersectsPoint(Vec3(1.5, 1, -0.5), 0.5)", "ok: true, false, true"},
        {"local b = AABB(0, 0, 0, 1, 1, 1) return b:DistanceToPoint(Vec3(1, 0, 1)), b:DistanceToPoint(Vec3(3, 1, 1)), b:DistanceToPoint(Vec3(3, 1, 1), 1), b:DistanceToPoint(Vec3(3, 1, 1), 5)", "ok: 0, 2, 1, 0"},
        {"local b = AABB(0, 0, 0, 1, 1, 1) return b:IntersectsAABB(AABB(1, 1, 1, 2, 2, 2)), b:IntersectsAABB(AABB(1.5, 0, 0, 2, 1, 1)), b:IntersectsAABB(AABB(1.5, 0, 0, 2, 1, 1), 0.5)", "ok: true, false, true"},
        {"local b = AABB(0, 0, 0, 1, 1, 1) return b:IntersectsPlane(Plane(0, 1, 0, 1)), b:IntersectsPlane(Plane(0, 1, 0, -2)), b:IntersectsPlane(Plane(0, 1, 0, -0.5))", "ok: 1, -1, 0"},
        {"local b = AABB(0, 0, 0, 1, 1, 1) return b:IntersectsLine(Vec3(-1, 0.5, 0.5), Vec3(2, 0.5, 0.5)), b:IntersectsLine(Vec3(-1, 3, 0.5), Vec3(2, 3, 0.5)), b:IntersectsLine(Vec3(-1, 1.4, 0.5), Vec3(2, 1.4, 0.5), 0.5)", "ok: true, false, true"},
        {"return AABB(0, 0, 0, 1, 1, 1):IntersectsPoint(Vec3(), 1, 2)", "error: snippet:1: error in function 'IntersectsPoint'.|     argument #4 is 'number'; '[no object]' expected.|"},
        {"return AABB():IntersectsPlane(nil)", "error: snippet:1: error in function 'IntersectsPlane'.|     argument #2 is 'nil'; 'value' expected.|"},
        {"return AABB():IntersectsPlane(Vec4())", "error: snippet:1: error in function 'IntersectsPlane'.|     argument #2 is 'Vec4'; 'Plane' expected.|"},
        {"return AABB():DistanceToPoint()", "error: snippet:1: error in function 'DistanceToPoint'.|     argument #2 is '[no object]'; 'const Vec3' expected.|"},
        {"return AABB.Update(nil)", "error: snippet:1: invalid 'self' in function 'Update'"},

        // Fields: the vectors alias the box's own; assignments store only, Update derives the rest.
        {"local b = AABB(0, 0, 0, 1, 1, 1) b.max = Vec3(3, 3, 3) local c = b.center.x b:Update() return c, b.center.x, b.size.y", "ok: 0.5, 1.5, 3"},
        {"local b = AABB(0, 0, 0, 1, 1, 1) b.min.x = -1 local before = b.size.x b:Update() return before, b.size.x", "ok: 1, 2"},
        {"local b = AABB(0, 0, 0, 1, 1, 1) b.radius = '7' b.center = Vec3(9, 9, 9) return b.radius, b.center.x, b.min.x", "ok: 7, 9, 0"},
        {"local b = AABB() local v = Vec3(1, 2, 3) b.size = v v.x = 5 return b.size.x", "ok: 1"},
        {"local b = AABB() return rawequal(b.min, b.min), rawequal(b.min, b.max), tolua.type(b.center)", "ok: true, false, Vec3"},
        {"local b = AABB() b.min = nil", "error: invalid type in variable assignment.|     value is 'nil'; 'value' expected.|"},
        {"local b = AABB() b.max = 3", "error: invalid type in variable assignment.|     value is 'number'; 'Vec3' expected.|"},
        {"local b = AABB() b.radius = 'x'", "error: invalid type in variable assignment.|     value is 'string'; 'number' expected.|"},
        {"return AABB.min", "error: invalid 'self' in accessing variable 'min'"},
        {"return AABB.radius", "error: invalid 'self' in accessing variable 'radius'"},
        {"local b = AABB() return b == AABB(), b == b, b:GetClassName(), b:ToString()", "ok: false, true, AABB, 0.000000, 0.000000, 0.000000; 0.000000, 0.000000, 0.000000"},
    });
}

// Angles are in degrees. Sin, Cos and Tan return their argument as a second result, but Lua keeps
// one value from each call except the last in a list, so Cos(60), Tan(45) yields three values,
// ending in 45. The expected sine of 30 is the binding's own result, a little under 0.5. Hex and
// Pow2 drop a fraction, and Pow2(100) goes down to 64 although 128 is nearer. Mod gives a positive
// result for -30, which becomes 330. Round takes halves upwards, so -2.5 becomes -2, and the sign
// of 0 is 1.
TEST(MathScriptApi, Math)
{
    // Inc and Curve take the target first, then the current value. Inc(10, 0, 3) moves from 0 to
    // 3, and Inc(10, 9, 3) stops at 10 instead of passing it. Curve covers the distance divided by
    // its last argument, so 2 gives 5, and 0 goes straight to the target. The angle forms take the
    // short way round without wrapping the result: from 10 to 350 is 20 down, within the step of
    // 30, and gives -10; half of the 20 from 350 up to 10 gives 360. The 50 random draws need just
    // one with a fraction to pass.
    ExpectSnippets({
        {"return Math:Sin(30)", "ok: 0.49999999948186, 30"},
        {"return Math:Cos(60), Math:Tan(45)", "ok: 0.50000000103628, 0.9999999982051, 45"},
        {"return Math.Sin(30)", "error: snippet:1: error in function 'Sin'.|     argument #1 is 'number'; 'Math' expected.|"},
        {"return Math:ASin(1), Math:ACos(0), Math:ATan(1), Math:ATan2(1, 0), Math:ATan2(0, -1)", "ok: 90, 90, 45, 90, 180"},
        {"return Math:Degrees(math.pi), Math:Radians(180)", "ok: 180, 3.1415927410126"},
        {"return Math:Hex(255), Math:Hex(0), Math:Hex(2147483647), Math:Hex(16.9)", "ok: 0x000000ff, 0x00000000, 0x7fffffff, 0x00000010"},
        {"return Math:Pow2(100), Math:Pow2(0), Math:Pow2(64.9)", "ok: 64, 1, 64"},
        {"return Math:Mod(-30, 360), Math:Mod(370.5, 360), Math:Mod(0.1, 1) == 0.1", "ok: 330, 10.5, true"},
        {"return Math:Round(2.5), Math:Round(-2.5), Math:Round(2.4), Math:Sgn(0), Math:Sgn(-3), Math:Abs(-2)", "ok: 3, -2, 2, 1, -1, 2"},
        {"return Math:Clamp(5, 0, 3), Math:Clamp(-1, 0, 3), Math:Min(1, 2), Math:Max(1, 2), Math:Min('3', 2)", "ok: 3, 0, 1, 2, 2"},
        {"return Math:Inc(10, 0, 3), Math:Inc(0, 10, 3), Math:Inc(10, 9, 3), Math:Curve(10, 0, 2), Math:Curve(10, 0, 0)", "ok: 3, 7, 10, 5, 10"},
        {"return Math:IncAngle(350, 10, 30), Math:CurveAngle(10, 350, 2)", "ok: -10, 360"},
        {"local r, ok = Math:Random(), true for i = 1, 200 do local x = Math:Random(1, 6) if x < 1 or x > 6 then ok = false end end return r >= 0 and r <= 1, ok", "ok: true, true"},
        {"local whole = true for i = 1, 50 do local x = Math:Random(1, 6) if x ~= math.floor(x) then whole = false end end return whole", "ok: false"},
        {"return Math:Random('x')", "error: snippet:1: error in function 'Random'.|     argument #2 is 'string'; 'number' expected.|"},
        {"return Math:Random(1, 2, 3)", "error: snippet:1: error in function 'Random'.|     argument #3 is 'number'; '[no object]' expected.|"},
        {"return Math:Clamp(5, 0)", "error: snippet:1: error in function 'Clamp'.|     argument #4 is '[no object]'; 'number' expected.|"},
        {"return Math()", "error: snippet:1: Attempt to call a non-callable object."},
    });
}

// The first matrix is the space the value comes from and the second the space it goes to. With s
// moved by 10 along x, the point (1, 2, 3) becomes x = 11 going out of s and -9 going into it. A
// vector ignores the position but keeps the scale, so (1, 0, 0) from a space scaled by 2 gives 2
// and not 12. A normal comes back with length 1, even between two identity matrices, where the
// vector (0, 3, 0) keeps its 3. Arguments may be shared: one matrix as both spaces is left
// unchanged.
TEST(MathScriptApi, TransformBetweenMatrices)
{
    // Rotation returns the kind it was given: a Quat for a Quat, and a Vec3 for a Vec3 or three
    // numbers. Its zeros are compared inside the script because a negative zero equals 0 but would
    // print as -0. The plane y = 0 leaves a space raised by 5 as y = 5, so (0, 5, 0) lies on it;
    // going into that space it becomes y = -5, 5 away from the origin. When no overload fits, the
    // message describes the Vec3 form, so a missing or nil last matrix is reported as a wrong
    // argument #2.
    ExpectSnippets({
        {"local p = Transform:Point(Vec3(1, 2, 3), Mat4(), Mat4()) return tolua.type(p), p.x, p.y, p.z", "ok: Vec3, 1, 2, 3"},
        {"local s = Mat4() s.t = Vec4(10, 0, 0, 1) local a, b = Transform:Point(Vec3(1, 2, 3), s, Mat4()), Transform:Point(1, 2, 3, Mat4(), s) return a.x, b.x, b.y", "ok: 11, -9, 2"},
        {"local s = Mat4(Vec3(2, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 2), Vec3(10, 0, 0)) local v, n = Transform:Vector(1, 0, 0, s, Mat4()), Transform:Normal(Vec3(1, 0, 0), s, Mat4()) return v.x, v.y, n.x", "ok: 2, 0, 1"},
        {"local v = Transform:Vector(Vec3(0, 3, 0), Mat4(), Mat4()) local n = Transform:Normal(0, 3, 0, Mat4(), Mat4()) return v.y, n.y", "ok: 3, 1"},
        {"local q = Transform:Rotation(Quat(), Mat4(), Mat4()) return tolua.type(q), q:ToString()", "ok: Quat, 0.000000,0.000000,0.000000,1.000000"},
        {"local a, b = Transform:Rotation(Vec3(0, 0, 0), Mat4(), Mat4()), Transform:Rotation(0, 0, 0, Mat4(), Mat4()) return tolua.type(a), a.y == 0, tolua.type(b), b.y == 0", "ok: Vec3, true, Vec3, true"},
        {"local s = Mat4() s.t = Vec4(0, 5, 0, 1) local a, b = Transform:Plane(Plane(0, 1, 0, 0), s, Mat4()), Transform:Plane(0, 1, 0, 0, Mat4(), s) return tolua.type(a), a:DistanceToPoint(0, 5, 0), b:DistanceToPoint(0, 0, 0)", "ok: Plane, 0, 5"},
        {"local v, m = Vec3(1, 2, 3), Mat4() m.t = Vec4(1, 1, 1, 1) Transform:Point(v, m, m) return v.x, m.t.x", "ok: 1, 1"},
        {"return Transform:Point(1, 2, 3, Mat4())", "error: snippet:1: error in function 'Point'.|     argument #2 is 'number'; 'const Vec3' expected.|"},
        {"return Transform.Point(Vec3(), Mat4(), Mat4())", "error: snippet:1: error in function 'Point'.|     argument #1 is 'Vec3'; 'Transform' expected.|"},
        {"return Transform:Rotation(Quat(), Mat4(), nil)", "error: snippet:1: error in function 'Rotation'.|     argument #2 is 'Quat'; 'const Vec3' expected.|"},
        {"return Transform()", "error: snippet:1: Attempt to call a non-callable object."},
    });
}

// The first two rows make two pushes as statements and one inside select, where it yields no
// results, so the count is 0. GetStackSize then reports 1, the same after three vectors as after
// two matrices and a box, which shows that the number does not grow with the earlier pushes. A
// value left behind on the stack would make these rows fail. The push functions check like the
// other bindings: nil is refused as "'value' expected", a Mat3 is not accepted as a Mat4, and a
// call with a dot puts the box in the place of self.
TEST(MathScriptApi, InterpreterPushesAndObjectMembers)
{
    // An object from new starts with one reference. AddRef returns the new count, 2, and the first
    // Release returns 1, so the second Release is needed to balance new; dropping it would leave
    // the object with a reference. The class constants can be read through an instance, 9 and 11
    // here, yet GetClass answers 0 for an AABB, as it does for the other value classes tested
    // above, so it cannot be used to tell them apart. Assigning an unknown field such as mine
    // raises no error and keeps the value with that object for later reads.
    ExpectSnippets({
        // The pushed copies are dropped with the call's frame.
        {"Interpreter:PushVec2(Vec2()) Interpreter:PushVec3(Vec3()) return select('#', Interpreter:PushVec4(Vec4())), Interpreter:GetStackSize()", "ok: 0, 1"},
        {"Interpreter:PushMat3(Mat3()) Interpreter:PushMat4(Mat4()) return select('#', Interpreter:PushAABB(AABB())), Interpreter:GetStackSize()", "ok: 0, 1"},
        {"return Interpreter:PushVec3(nil)", "error: snippet:1: error in function 'PushVec3'.|     argument #2 is 'nil'; 'value' expected.|"},
        {"return Interpreter:PushMat4(Mat3())", "error: snippet:1: error in function 'PushMat4'.|     argument #2 is 'Mat3'; 'const Mat4' expected.|"},
        {"return Interpreter.PushAABB(AABB())", "error: snippet:1: error in function 'PushAABB'.|     argument #1 is 'AABB'; 'Interpreter' expected.|"},
        // Every value class reaches Object's members and constants.
        {"local v = Vec3:new() local a, b, c = v:GetRefCount(), v:AddRef(), v:Release() v:Release() return a, b, c", "ok: 1, 2, 1"},
        {"return Vec3().Vec3Class, Mat4().Mat4Class, AABB():GetClass()", "ok: 9, 11, 0"},
        {"local v = Vec3() v.mine = 'kept' return v.mine", "ok: kept"},
    });
}
