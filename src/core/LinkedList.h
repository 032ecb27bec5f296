#pragma once
#include "core/Debug.h"

// The position of an object in one LinkedList: the object carries one link
// per list it can join, so joining and leaving cost no allocation and take
// constant time.
template <class T>
struct ListLink
{
    T* prev = nullptr;
    T* next = nullptr;
};

// A doubly linked list of plain pointers whose members carry their own links
// (the member Link of T). New members join at the front, so a walk from the
// front runs newest first. The list holds no references.
//
// Walks that call out (scripts, hooks, callbacks) go through Walk: a member
// that leaves the list while a walk is on it, for whatever reason (released,
// deleted, moved), moves the walk on instead of leaving it on a dangling
// pointer. Walks nest, and end with their scope (errors unwind them).
template <class T, ListLink<T> T::*Link>
class LinkedList
{
public:
    // One walk in progress, registered for its lifetime (walks end in reverse order of their start).
    class Walk
    {
    public:
// The list keeps the walk's address only for the walk's lifetime (the destructor takes it back).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
        explicit Walk(LinkedList& list) : list(list), next(list.head), outer(list.walks) { list.walks = this; }
#pragma GCC diagnostic pop
        ~Walk() { list.walks = outer; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

        // The next member, or null at the end.
        T* Step()
        {
            current = next;
            if (current != nullptr) next = LinkedList::Next(current);
            return current;
        }
        // The member last stepped to, or null once it has left the list.
        T* Current() const { return current; }
        // The member the next Step gives as things stand, or null.
        T* Upcoming() const { return next; }

    private:
        friend class LinkedList;
        LinkedList& list;
        T* current = nullptr;
        T* next;
        Walk* outer;
    };

    LinkedList() = default;
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;

    T* Front() const { return head; }
    static T* Next(const T* item) { return (item->*Link).next; }
    int Size() const { return count; }
    bool Empty() const { return head == nullptr; }

    void PushFront(T* item)
    {
        ListLink<T>& link = item->*Link;
        link.prev = nullptr;
        link.next = head;
        if (head != nullptr) (head->*Link).prev = item;
        head = item;
        ++count;
    }

    // The item must be a member of this list.
    void Erase(T* item)
    {
        ListLink<T>& link = item->*Link;
        for (Walk* walk = walks; walk != nullptr; walk = walk->outer)
        {
            if (walk->next == item) walk->next = link.next;
            if (walk->current == item) walk->current = nullptr;
        }
        if (link.prev != nullptr)
            (link.prev->*Link).next = link.next;
        else
        {
            Debug::Assert(head == item);
            head = link.next;
        }
        if (link.next != nullptr) (link.next->*Link).prev = link.prev;
        link.prev = nullptr;
        link.next = nullptr;
        --count;
    }

    // Unlinks every member (walks in progress end).
    void Clear()
    {
        while (head != nullptr) Erase(head);
    }

    // The i-th member from the front, null when out of range.
    T* Get(int index) const
    {
        if (index < 0 || index >= count) return nullptr;
        T* item = head;
        while (index-- > 0) item = Next(item);
        return item;
    }

    // Calls f(member) for every member, front to back, surviving any change f makes.
    template <class F>
    void ForEach(F f)
    {
        Walk walk(*this);
        while (T* item = walk.Step()) f(item);
    }

private:
    T* head = nullptr;
    Walk* walks = nullptr;  // walks in progress, innermost first
    int count = 0;
};
