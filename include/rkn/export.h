// Marks the names that the library exports.
#pragma once

#if !defined(_WIN32)
#define RKN_API __attribute__((visibility("default")))
#elif defined(RKN_BUILDING_LIBRARY)
#define RKN_API __declspec(dllexport)
#else
#define RKN_API __declspec(dllimport)
#endif
