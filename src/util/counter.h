#pragma once
// An integer that counts down from its initial value and can be refilled.
namespace ravo {

class Counter
{
public:
    explicit Counter(int initValue = 10) : m_initValue(initValue), m_value(initValue) {}

    void countdown() { --m_value; }
    void reset() { m_value = m_initValue; }
    int value() const { return m_value; }

private:
    int m_initValue;
    int m_value;
};

} // namespace ravo
