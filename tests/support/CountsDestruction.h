#pragma once

// A T that counts its own destructions in an int the test owns, so that a
// test sees exactly when the last reference went.
template <class T>
class CountsDestruction : public T
{
public:
    explicit CountsDestruction(int* destroyed) : destroyed(destroyed) {}
    ~CountsDestruction() override { ++*destroyed; }

private:
    int* destroyed;
};
