/*
 * StepUp and StepDown share Step, which does the arithmetic in 64 bits and wraps between the
 * smaller and the larger bound, whichever order they were given in.
 */
#include "data/WrapCounter.h"

#include <algorithm>

void CWrapCounter::Serialize(CSerialStream& stream) {
    stream.Transfer(m_value);
    stream.Transfer(m_firstBound);
    stream.Transfer(m_secondBound);
    stream.Transfer(m_step);
    stream.Transfer(m_calls);
}

void CWrapCounter::StepUp() {
    Step(1);
}

void CWrapCounter::StepDown() {
    Step(-1);
}

void CWrapCounter::Step(int direction) {
    int64_t amount = m_step;
    if (m_step <= 0) {
        // With a step of -3, the counter moves by 1 on every third call. A step of 0 gives an
        // interval of 1, so every call moves it.
        const int64_t every = std::max<int64_t>(1, -static_cast<int64_t>(m_step));
        if (++m_calls < every) {
            return;
        }
        m_calls = 0;
        amount = 1;
    }
    const int64_t lower = std::min(m_firstBound, m_secondBound);
    const int64_t upper = std::max(m_firstBound, m_secondBound);
    int64_t value = static_cast<int64_t>(m_value) + direction * amount;
    if (value > upper) {
        // A value outside the bounds jumps to the opposite bound and is not taken modulo. With
        // bounds 0..9 and step 4, stepping up from 8 gives 12, which becomes 0, not 2.
        value = lower;
    } else if (value < lower) {
        value = upper;
    }
    m_value = static_cast<int32_t>(value);
}
