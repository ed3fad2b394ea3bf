// Writes down each call that a forwarder passes on, so that a test can see which operation it reached and
// with which arguments. The test hands out the addresses of `slots` as its pointers, so that each argument
// is known by its number.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

namespace rkn::test {

struct call_record {
    static inline double slots[10][9] = {};
    std::string heard;

    static void* slot(int index) { return slots[index]; }
    template <class T>
    static T* slot_as(int index) {
        return reinterpret_cast<T*>(slots[index]);
    }

    // A pointer is named by its slot number; a text is written out; a number is written as it is.
    template <class T>
    static std::string word(const T& value) {
        if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
            return value ? value : "null";
        } else if constexpr (std::is_pointer_v<T>) {
            const void* address = static_cast<const void*>(value);
            if (!address) return "null";
            for (int index = 0; index < 10; ++index)
                if (address == slots[index]) return "#" + std::to_string(index);
            return "?";
        } else if constexpr (std::is_floating_point_v<T>) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
            return text;
        } else {
            return std::to_string(static_cast<long long>(value));
        }
    }

    template <class... A>
    void say(const char* operation, const A&... arguments) {
        heard += operation;
        ((heard += " " + word(arguments)), ...);
    }
};

} // namespace rkn::test
