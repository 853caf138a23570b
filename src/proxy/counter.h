#pragma once
// A budget that counts down and can be refilled: how many more times the engine may restart a
// crashed local client.
namespace ravo::proxy {

class Counter
{
public:
    explicit Counter(int initValue = 10) : m_initValue(initValue), m_value(initValue) {}

    void reset() { m_value = m_initValue; }
    void countdown() { --m_value; }
    int value() const { return m_value; }

private:
    int m_initValue;
    int m_value;
};

} // namespace ravo::proxy
