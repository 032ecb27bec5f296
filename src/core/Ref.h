#pragma once
#include <cstddef>
#include <utility>

// A field that holds one reference to a reference-counted engine object
// (AddRef/Release). Engine objects start with a count of 1 that belongs to
// their creator, so there are two ways in:
//   Ref<Shape> shape = Ref<Shape>::Adopt(Shape::Box());  // takes the creator's reference
//   Ref<Shape> other(shape.Get());                        // adds a reference of its own
// Going out of scope, Reset and assignment release the reference held.
// A raw pointer beside a Ref means "not owned".
template <class T>
class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Shares: adds a reference to object (if any).
    explicit Ref(T* object) : object(object) { Acquire(); }
    Ref(const Ref& other) : object(other.object) { Acquire(); }
    Ref(Ref&& other) noexcept : object(other.object) { other.object = nullptr; }
    template <class U>
    Ref(const Ref<U>& other) : object(other.Get()) { Acquire(); }
    ~Ref() { Drop(); }

    // Takes over the reference the caller holds (a creator's first one).
    static Ref Adopt(T* object)
    {
        Ref ref;
        ref.object = object;
        return ref;
    }

    Ref& operator=(const Ref& other)
    {
        Reset(other.object);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) std::swap(object, other.object);
        other.Reset();
        return *this;
    }
    Ref& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    // Holds object (with a reference of its own) instead; releases the old one last,
    // so resetting to the object already held keeps it alive.
    void Reset(T* other = nullptr)
    {
        T* old = object;
        object = other;
        Acquire();
        if (old != nullptr) old->Release();
    }
    // Gives up the reference without releasing it: the caller now holds it.
    T* Detach()
    {
        T* held = object;
        object = nullptr;
        return held;
    }

    T* Get() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    operator T*() const { return object; }

private:
    void Acquire()
    {
        if (object != nullptr) object->AddRef();
    }
    void Drop()
    {
        T* old = object;
        object = nullptr;
        if (old != nullptr) old->Release();
    }

    T* object = nullptr;
};
