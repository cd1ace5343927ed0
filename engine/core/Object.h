#pragma once
// The reference-counted object model: every long-lived object of the engine derives from engine::Object and
// is held through engine::Ref. A new object has count 0; the first Ref that takes it owns it.

#include <atomic>
#include <cstdint>

namespace engine {

class Interface {
public:
    virtual int32_t addRef() = 0;
    virtual int32_t release() = 0;
    virtual int32_t refCount() const = 0;

protected:
    virtual ~Interface() = default;
};

class Object : public virtual Interface {
public:
    Object() = default;
    Object(const Object&) : Interface() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    int32_t addRef() override;
    int32_t release() override;
    int32_t refCount() const override;

private:
    std::atomic<int32_t> m_count{0};
};

} // namespace engine
