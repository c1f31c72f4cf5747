// The layout files of resources/forms, compiled in by the build (EmbedLayouts.cmake).
#pragma once

#include <cstddef>

namespace ui::detail {

struct EmbeddedLayout {
    const char* Name;  // file name without ".layout"
    const char* Text;  // UTF-8
    std::size_t Size;
};

extern const EmbeddedLayout kEmbeddedLayouts[];
extern const std::size_t kEmbeddedLayoutCount;

}  // namespace ui::detail
