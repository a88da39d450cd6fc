#pragma once

#include <ctime>
#include <optional>
#include <utility>

#include "tests/platform/ScopedEnvironment.h"

// The time zone TZ names for the life of the object; the old one afterwards. The C library
// reads TZ again only in tzset.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) : m_zone(std::in_place, "TZ", zone) { tzset(); }
    ~ScopedZone() {
        m_zone.reset();
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    std::optional<ScopedEnvironment> m_zone;
};
