#pragma once

// What a long-running supervisor must not accumulate: heap memory and open file descriptors.

#include <cstddef>
#include <filesystem>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_TEST_ASAN 1
#endif
#endif

#ifdef TARNWICK_TEST_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace probe {

// Bytes the program holds on the heap right now. Under AddressSanitizer the C library's heap is unused,
// so its own allocator is asked instead.
inline std::size_t HeapInUse() {
#ifdef TARNWICK_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

inline std::size_t OpenDescriptorCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace probe
