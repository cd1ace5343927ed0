#pragma once
// engine::Ref holds one reference to a reference-counted object. Assignment takes the new reference before
// it drops the old one, so re-assigning an object kept alive only by the old reference never deletes it.

#include <cstddef>
#include <utility>

namespace engine {

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* ptr) : m_ptr(ptr)
    {
        if (m_ptr)
            m_ptr->addRef();
    }
    Ref(const Ref& other) : Ref(other.m_ptr) {}
    Ref(Ref&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    template <typename U>
    Ref(const Ref<U>& other) : Ref(other.get())
    {
    }
    ~Ref() { reset(); }

    Ref& operator=(T* ptr)
    {
        if (ptr)
            ptr->addRef();
        T* old = std::exchange(m_ptr, ptr);
        if (old)
            old->release();
        return *this;
    }
    Ref& operator=(const Ref& other) { return *this = other.m_ptr; }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            T* old = std::exchange(m_ptr, std::exchange(other.m_ptr, nullptr));
            if (old)
                old->release();
        }
        return *this;
    }
    template <typename U>
    Ref& operator=(const Ref<U>& other)
    {
        return *this = other.get();
    }

    void reset()
    {
        if (T* old = std::exchange(m_ptr, nullptr))
            old->release();
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    operator T*() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T* m_ptr = nullptr;
};

} // namespace engine
