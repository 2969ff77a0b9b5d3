// DI20::CGERMatrixStack: the renderer's stacks of saved world, view and projection matrices, with
// pooled nodes, and the two matrix routines of the movie viewport.
//
// Nodes come from blocks of 32 and never move; a node leaves the stack onto a free list and is
// reused before a new block is allocated; blocks are freed only when the whole stack is cleared.
// Drawing code pushes, multiplies its transform in, draws and pops in the same function, hundreds
// of times a frame, so a push allocates only when every node is in use and a pop never frees.
#pragma once

#include "engine/core/cg_math.h"

#include <cstddef>
#include <cstdint>

namespace DI20 {

// One saved matrix. pNext: on the stack the node below, on the free list the next free node.
struct SGERMatrixNode {
    CGMatrix mat;
    SGERMatrixNode* pNext;
};

class CGERMatrixStack {
public:
    static constexpr int32_t kNodesPerBlock = 32;

    CGERMatrixStack() = default;
    CGERMatrixStack(const CGERMatrixStack&) = delete;
    CGERMatrixStack& operator=(const CGERMatrixStack&) = delete;
    ~CGERMatrixStack() { Clear(); }

    // A free node (identity matrix, no link), allocating one block when the free list is empty;
    // null when that allocation fails (nothing changes then). The node stays on no list until
    // Push puts it on the stack.
    SGERMatrixNode* AllocNode();

    // Saves a copy of `current` on top; null (nothing pushed) when no node can be had.
    SGERMatrixNode* Push(const CGMatrix& current);
    // Copies the top node's matrix into `current` and moves the node to the free list. False,
    // `current` untouched, on an empty stack.
    bool Pop(CGMatrix& current);

    // Frees every block; block list, free list and top null, depth 0.
    void Clear();

    int32_t GetDepth() const { return m_nDepth; }
    const SGERMatrixNode* GetTop() const { return m_pTop; }
    // Counts (walking the lists): blocks allocated, nodes on the free list.
    int32_t GetBlockCount() const;
    int32_t GetFreeNodeCount() const;

private:
    struct SBlock {
        SBlock* pPrevious;
        SGERMatrixNode nodes[kNodesPerBlock];
    };

    SBlock* m_pBlocks = nullptr;       // the most recently allocated block
    SGERMatrixNode* m_pFree = nullptr; // the first free node
    SGERMatrixNode* m_pTop = nullptr;  // the top of the stack
    int32_t m_nDepth = 0;
};

// The block allocator of every matrix stack (malloc and free by default). Tests install a failing
// one; null restores the default. Answers the previous allocator.
using GERMatrixBlockAlloc = void* (*)(size_t nBytes);
GERMatrixBlockAlloc SetMatrixBlockAllocator(GERMatrixBlockAlloc pfnAlloc);

// The four values of the movie viewport (the movie's virtual camera) that the two routines read.
struct CGMovieViewportView {
    CGVec3 m_vCenterPoint;
    float m_fAspectRatio = 0.0f; // width / height
    float m_fWidth = 0.0f;
    float m_fAngleZ = 0.0f; // radians
};

// Rotation about z by the angle, then translation to the centre point; no scale. Rows (cos a,
// sin a, 0, 0), (-sin a, cos a, 0, 0), (0, 0, 1, 0), (centre, 1).
void BuildMovieViewportMatrix(CGMatrix& out, const CGMovieViewportView& viewport);

// {-w/2, -h/2, w/2, h/2, z 0} with w = the width and h = width / aspect ratio.
void GetMovieViewportRect(CGRect& out, const CGMovieViewportView& viewport);

} // namespace DI20
