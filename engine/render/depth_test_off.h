// A scope that draws without the depth test and puts the test back as it found it.
#pragma once

#include <cstdint>

namespace DI20 {

class CGERenderer;

// Switches the render state ZENABLE off on construction and back to the value found on
// destruction. Without a renderer or a device it does nothing.
class CGDepthTestOff {
public:
    explicit CGDepthTestOff(CGERenderer* renderer);
    ~CGDepthTestOff();
    CGDepthTestOff(const CGDepthTestOff&) = delete;
    CGDepthTestOff& operator=(const CGDepthTestOff&) = delete;

private:
    CGERenderer* m_pRenderer;
    uint32_t m_dwOld = 1;
    bool m_blHaveOld = false;
};

} // namespace DI20
