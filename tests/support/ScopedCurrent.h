#pragma once
#include "core/Ref.h"

// Makes a driver current for the scope's lifetime; the driver that was current
// before is current again afterwards, through the family's own SetCurrent.
// T is the driver's class (a test driver or a family's base):
//   ScopedCurrent<TestPhysicsDriver> physics;            // a new driver, released at the end
//   ScopedCurrent<GraphicsDriver> graphics(otherdriver);  // an existing one, shared
template <class T>
class ScopedCurrent
{
public:
    ScopedCurrent() : driver(new T), held(Ref<T>::Adopt(driver)), previous(T::SetCurrent(driver)) {}
    explicit ScopedCurrent(T* existing) : driver(existing), held(existing), previous(T::SetCurrent(driver)) {}
    ~ScopedCurrent() { T::SetCurrent(previous); }
    ScopedCurrent(const ScopedCurrent&) = delete;
    ScopedCurrent& operator=(const ScopedCurrent&) = delete;

    T* const driver;  // current while the scope lives

private:
    Ref<T> held;  // released after the previous driver is back
    decltype(T::SetCurrent(nullptr)) previous;
};
