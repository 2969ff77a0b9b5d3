// The script player's shots read back as a player would look at them: patches of one colour, the
// pixels of an area that a test picks, runs of black from an edge.
#pragma once

#include "platform/gfx/image_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace sampleshot {

// A patch of one colour: its bounding box (inclusive) and its pixel count.
struct SPatch {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    int pixels = 0;
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
    bool Inside(const SPatch& outer, int margin) const {
        return left >= outer.left + margin && right <= outer.right - margin && top >= outer.top + margin &&
               bottom <= outer.bottom - margin;
    }
};

// A read-back written by the script player's "shot".
class CShot {
public:
    bool Load(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        plat::ImageHeader header;
        if (bytes.empty() || plat::ReadPngHeader(bytes.data(), bytes.size(), &header) != D3D_OK) return false;
        m_nWidth = static_cast<int>(header.width);
        m_nHeight = static_cast<int>(header.height);
        return plat::DecodePng(bytes.data(), bytes.size(), header, &m_argb) == D3D_OK;
    }
    // A read-back taken in the test itself: rows top-down, ARGB.
    void Assign(int width, int height, std::vector<uint32_t> argb) {
        m_nWidth = width;
        m_nHeight = height;
        m_argb = std::move(argb);
    }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // Where a point of the GUI's 1366 x 768 layout shows: the layout scaled to the picture's height
    // and centred across its width.
    float GuiScale() const { return static_cast<float>(m_nHeight) / 768.0f; }
    int GuiX(float x) const {
        return static_cast<int>(x * GuiScale() +
                                (static_cast<float>(m_nWidth) - 1366.0f * GuiScale()) / 2.0f);
    }
    int GuiY(float y) const { return static_cast<int>(y * GuiScale()); }

    // The 4-connected patches of the colour (each channel within the tolerance) of at least
    // minPixels pixels, largest first.
    std::vector<SPatch> Patches(uint32_t colour, int minPixels, int tolerance = 3) const {
        std::vector<uint8_t> seen(m_argb.size(), 0);
        std::vector<SPatch> found;
        std::vector<int> stack;
        for (int start = 0; start < static_cast<int>(m_argb.size()); ++start) {
            if (seen[start] || !Matches(m_argb[start], colour, tolerance)) continue;
            SPatch patch{m_nWidth, m_nHeight, -1, -1, 0};
            seen[start] = 1;
            stack.push_back(start);
            while (!stack.empty()) {
                const int at = stack.back();
                stack.pop_back();
                const int x = at % m_nWidth;
                const int y = at / m_nWidth;
                patch.left = std::min(patch.left, x);
                patch.right = std::max(patch.right, x);
                patch.top = std::min(patch.top, y);
                patch.bottom = std::max(patch.bottom, y);
                ++patch.pixels;
                const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& n : next) {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= m_nWidth || n[1] >= m_nHeight) continue;
                    const int i = n[1] * m_nWidth + n[0];
                    if (!seen[i] && Matches(m_argb[i], colour, tolerance)) {
                        seen[i] = 1;
                        stack.push_back(i);
                    }
                }
            }
            if (patch.pixels >= minPixels) found.push_back(patch);
        }
        std::sort(found.begin(), found.end(),
                  [](const SPatch& a, const SPatch& b) { return a.pixels > b.pixels; });
        return found;
    }
    // The colour at (x, y) as 0xRRGGBB; 0 outside the picture.
    uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return 0;
        return m_argb[static_cast<size_t>(y) * m_nWidth + x] & 0xFFFFFFu;
    }
    // The whole picture as an area.
    SPatch Whole() const { return SPatch{0, 0, m_nWidth - 1, m_nHeight - 1, m_nWidth * m_nHeight}; }
    // The bounding box and the count of the pixels (0xRRGGBB) inside the area that the test picks
    // (empty when none); the area is cut to the picture.
    SPatch Find(const SPatch& area, const std::function<bool(uint32_t)>& picks) const {
        SPatch box{m_nWidth, m_nHeight, -1, -1, 0};
        for (int y = std::max(area.top, 0); y <= std::min(area.bottom, m_nHeight - 1); ++y) {
            for (int x = std::max(area.left, 0); x <= std::min(area.right, m_nWidth - 1); ++x) {
                if (!picks(At(x, y))) continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.pixels;
            }
        }
        return box;
    }
    // The bounding box of the near-white pixels inside the area (empty when none).
    SPatch White(const SPatch& area) const { return Find(area, IsNearWhite); }
    // How many black pixels follow one another from (x, y) on, a step of (dx, dy) each.
    int BlackRun(int x, int y, int dx, int dy) const {
        int run = 0;
        for (; x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight && IsBlack(At(x, y)); x += dx, y += dy)
            ++run;
        return run;
    }

    static bool IsNearWhite(uint32_t p) {
        return (p & 0xFF) >= 200 && ((p >> 8) & 0xFF) >= 200 && ((p >> 16) & 0xFF) >= 200;
    }
    static bool IsBlack(uint32_t p) {
        return (p & 0xFF) <= 8 && ((p >> 8) & 0xFF) <= 8 && ((p >> 16) & 0xFF) <= 8;
    }
    // Each channel within the tolerance.
    static bool Matches(uint32_t p, uint32_t colour, int tolerance = 3) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) >
                tolerance)
                return false;
        }
        return true;
    }

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<uint32_t> m_argb;
};

} // namespace sampleshot
