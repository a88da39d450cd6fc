#pragma once

#include <cstdint>

#include "app/TaskObject.h"

// The thank-you box that ends a visit to the table; OK (or Enter) closes it and tells the
// owner.
class CFarewellDialog : public CTaskObject {
public:
    // ownerSlot (may be null) is set to 0 and closedFlag to 1 when the dialog closes.
    CFarewellDialog(int32_t* ownerSlot, uint8_t* closedFlag);

    void Update() override;
    void Draw() override;

private:
    int32_t* m_ownerSlot;
    uint8_t m_pressed = 0;
    uint8_t* m_closedFlag;
};
