#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "draw/blit/ClipBlit.h"

// A BlitPosition over its own copies of the optional fields, so that a table row or a random
// geometry can describe a blit by value.
class TestPosition {
public:
    using Pair = std::optional<std::pair<int32_t, int32_t>>;

    TestPosition(const Pair& point, const Pair& size, const std::optional<RECT>& sourceRect,
                 const std::optional<RECT>& clipRect, int32_t anchor) {
        if (point) {
            m_point[0] = point->first;
            m_point[1] = point->second;
            m_position.point = m_point;
        }
        if (size) {
            m_size[0] = size->first;
            m_size[1] = size->second;
            m_position.size = m_size;
        }
        if (sourceRect) {
            m_sourceRect = *sourceRect;
            m_position.sourceRect = &m_sourceRect;
        }
        if (clipRect) {
            m_clipRect = *clipRect;
            m_position.clipRect = &m_clipRect;
        }
        m_position.anchor = anchor;
    }
    TestPosition(const TestPosition&) = delete;
    TestPosition& operator=(const TestPosition&) = delete;

    BlitPosition& Get() { return m_position; }

private:
    int32_t m_point[2] = {0, 0};
    int32_t m_size[2] = {0, 0};
    RECT m_sourceRect{};
    RECT m_clipRect{};
    BlitPosition m_position;
};
