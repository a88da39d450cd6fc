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
            point_[0] = point->first;
            point_[1] = point->second;
            position_.point = point_;
        }
        if (size) {
            size_[0] = size->first;
            size_[1] = size->second;
            position_.size = size_;
        }
        if (sourceRect) {
            sourceRect_ = *sourceRect;
            position_.sourceRect = &sourceRect_;
        }
        if (clipRect) {
            clipRect_ = *clipRect;
            position_.clipRect = &clipRect_;
        }
        position_.anchor = anchor;
    }
    TestPosition(const TestPosition&) = delete;
    TestPosition& operator=(const TestPosition&) = delete;

    BlitPosition& Get() { return position_; }

private:
    int32_t point_[2] = {0, 0};
    int32_t size_[2] = {0, 0};
    RECT sourceRect_{};
    RECT clipRect_{};
    BlitPosition position_;
};
