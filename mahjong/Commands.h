#pragma once

#include <string>

// Shape class of one suit as the CPU players follow their hands.
enum HandShapeClass {
    QZ_ALGEBRA_NONE = 0,
    SMALL_MONO,
    SMALL_DI,
    SMALL_TRI,
    SMALL_TETRA_A,
    SMALL_TETRA_B,
    LARGE_MONO,
    LARGE_DI,
    LARGE_TRI,
    LARGE_TETRA_A,
    LARGE_TETRA_B,
};

// A player's command at the table.
enum PlayerCommand {
    COM_CHI = 0,
    COM_PON,
    COM_KAN,
    COM_REACH,
    COM_RON,
    COM_TSUMO,
    COM_99,
    COM_CANCEL,
    COM_UNSELECTED,
};

// A call a player may make on a tile.
enum CallOption {
    CAN_CHI_Oxx = 0,
    CAN_CHI_xOx,
    CAN_CHI_xxO,
    CAN_PON,
    CAN_MINKAN,
    CAN_ANKAN,
    CAN_KAKAN,
};

// Debug texts: each appends the enumerator's name, or "unknown" outside the list.
std::string& HandShapeClassText(std::string& text, int value);
std::string& PlayerCommandText(std::string& text, int value);
std::string& CallOptionText(std::string& text, int value);
