#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "draw/FastPlane.h"

// Pictures that never change once built (tab titles, button faces, the texts of the result
// window's pages), built on their first request and shared by every widget that shows them
// for the rest of the run, so that opening a window renders only what it has not shown before.
// A picture is found by its type and a key naming everything its pixels depend on.
//
// A shared picture belongs to no display: it is a memory plane in a fixed format (ARGB8888),
// which no display change has to restore, and it lives while the cache or a widget holds it.
// Users draw it and never change it.
class CSharedPictures {
public:
    // The picture of the key: made by build(picture) on the first request, the same one after.
    // Picture is a plane, or an array of planes built together.
    template <class Picture, class Build>
    static std::shared_ptr<Picture> Get(const std::string& key, Build build) {
        if (!IsSharing()) return Make<Picture>(build);
        const std::type_index type(typeid(Picture));
        if (std::shared_ptr<void> found = Find(type, key)) {
            return std::static_pointer_cast<Picture>(found);
        }
        if (std::vector<std::function<void()>>* later = DeferredList()) {
            later->push_back([key, build]() mutable { Get<Picture>(key, build); });
            auto nothing = [](Picture&) {};
            return Make<Picture>(nothing);
        }
        return std::static_pointer_cast<Picture>(Keep(type, key, Make<Picture>(build)));
    }

    // While one lives, requests on its thread for a picture not built yet build nothing: each
    // gets an empty picture that is not kept, and the building is added to the list, to be
    // run later (each item builds and keeps its picture, if no one did meanwhile). For the
    // pictures of a window made only to find what it will show: the builds then go to the
    // spare builder's thread. A build must hold copies of what it reads.
    class CDeferral {
    public:
        explicit CDeferral(std::vector<std::function<void()>>& later);
        ~CDeferral();
        CDeferral(const CDeferral&) = delete;
        CDeferral& operator=(const CDeferral&) = delete;

    private:
        std::vector<std::function<void()>>* m_outer;
    };

    // A key of numbers and a text: the numbers' bytes, a head of fixed length, then the text.
    static std::string KeyOf(std::initializer_list<int32_t> numbers, std::string_view text);

    // Off: every request builds a picture of its own, as if nothing were shared (the path that
    // the shared one is compared with). On by default.
    static void SetSharing(bool sharing);
    static bool IsSharing();
    // Forgets every picture; widgets keep the ones they hold.
    static void Clear();
    static std::size_t Count();

private:
    template <class Picture, class Build>
    static std::shared_ptr<Picture> Make(Build& build) {
        auto picture = std::make_shared<Picture>();
        Detach(*picture);
        build(*picture);
        return picture;
    }
    static void Detach(CFastPlane& plane) { plane.DetachOwner(); }
    template <std::size_t N>
    static void Detach(std::array<CFastPlane, N>& planes) {
        for (CFastPlane& plane : planes) plane.DetachOwner();
    }

    static std::vector<std::function<void()>>*& DeferredList();
    static std::shared_ptr<void> Find(std::type_index type, const std::string& key);
    // The picture kept for the key: this one, or one that another thread kept first.
    static std::shared_ptr<void> Keep(std::type_index type, const std::string& key,
                                      std::shared_ptr<void> picture);
};
