#pragma once

#include <cstdint>

#include "data/SerialStream.h"

// A stepping counter that wraps between two bounds. A step above 0 moves the value by the
// step on each call; a step of 0 or less moves it by 1 every |step| calls.
class CWrapCounter {
public:
    CWrapCounter() = default;
    CWrapCounter(int32_t value, int32_t firstBound, int32_t secondBound, int32_t step)
        : m_value(value), m_firstBound(firstBound), m_secondBound(secondBound), m_step(step) {}
    virtual ~CWrapCounter() = default;

    // Moves the five fields through the stream's integer operation, in field order.
    virtual void Serialize(CSerialStream& stream);
    virtual int32_t GetValue() const { return m_value; }
    // No clamping.
    virtual void SetValue(int32_t value) { m_value = value; }
    // Passing the upper bound wraps to the lower one, and the other way round.
    virtual void StepUp();
    virtual void StepDown();
    virtual bool IsAtFirstBound() const { return m_value == m_firstBound; }
    virtual bool IsAtSecondBound() const { return m_value == m_secondBound; }
    virtual bool IsValid() const { return true; }

private:
    void Step(int direction);

    int32_t m_value = 0;
    int32_t m_firstBound = 0;
    int32_t m_secondBound = 0;
    int32_t m_step = 1;
    int32_t m_calls = 0;
};
