#pragma once

// Python threads may share library objects, and file operations run without
// the GIL. A tag object, its collections and their items form one family
// guarded by one mutex, so that no two threads work on it at once.

#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>
#include <utility>

namespace kestrel::python {

namespace py = pybind11;

using FamilyLock = std::shared_ptr<std::mutex>;

// A library object as Python holds it: shared with its tag object, under
// the family's lock.
template <class T> struct Ref {
    std::shared_ptr<T> object;
    FamilyLock lock;
};

// A quick member (a property, a list change): the GIL stays held unless
// another thread has the family, as a file operation may for a while.
// Whoever waits for the family has released the GIL first, so the two
// locks never wait on each other.
template <class F> decltype(auto) Quick(const FamilyLock& lock, F&& work)
{
    std::unique_lock<std::mutex> held(*lock, std::try_to_lock);
    if (!held.owns_lock()) {
        py::gil_scoped_release released;
        held.lock();
    }
    return std::forward<F>(work)();
}

// A file operation: the GIL is released for all of it.
template <class F> decltype(auto) FileOperation(const FamilyLock& lock, F&& work)
{
    py::gil_scoped_release released;
    std::lock_guard<std::mutex> held(*lock);
    return std::forward<F>(work)();
}

// Two families at once (copying one tag's collection into another tag).
template <class F> decltype(auto) QuickBoth(const FamilyLock& a, const FamilyLock& b, F&& work)
{
    if (a == b)
        return Quick(a, std::forward<F>(work));
    py::gil_scoped_release released;
    std::scoped_lock held(*a, *b);
    return std::forward<F>(work)();
}

} // namespace kestrel::python
