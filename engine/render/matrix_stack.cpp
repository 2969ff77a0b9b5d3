/*
 * Implements the pooled stack declared alongside it. AllocNode takes nodes from the free list and
 * carves a fresh block from the current block allocator only when that list is empty. Push and Pop
 * move single nodes between the free list and the stack, and Clear returns every block at once.
 * The allocator pointer is module state shared by all stacks, so swapping it affects only blocks
 * allocated afterwards. The last two functions derive the movie viewport's transform and its
 * centred rectangle from the view values.
 */
#include "engine/render/matrix_stack.h"

#include <cstdlib>

namespace DI20 {
namespace {

void* DefaultAlloc(size_t nBytes) {
    return std::malloc(nBytes);
}

// Starts as the malloc wrapper and is never null, because SetMatrixBlockAllocator puts the default
// back when given null.
GERMatrixBlockAlloc g_pfnBlockAlloc = DefaultAlloc;

} // namespace

GERMatrixBlockAlloc SetMatrixBlockAllocator(GERMatrixBlockAlloc pfnAlloc) {
    const GERMatrixBlockAlloc previous = g_pfnBlockAlloc;
    g_pfnBlockAlloc = pfnAlloc != nullptr ? pfnAlloc : DefaultAlloc;
    return previous;
}

SGERMatrixNode* CGERMatrixStack::AllocNode() {
    if (m_pFree == nullptr) {
        SBlock* block = static_cast<SBlock*>(g_pfnBlockAlloc(sizeof(SBlock)));
        if (block != nullptr) {
            block->pPrevious = m_pBlocks;
            m_pBlocks = block;
            // The block's nodes join the free list in their order.
            for (int32_t i = kNodesPerBlock - 1; i >= 0; --i) {
                SGERMatrixNode& node = block->nodes[i];
                // Only freshly carved nodes are set to identity here; a node reused from the free
                // list still holds the matrix it had when popped, which Push then overwrites.
                node.mat = kIdentityMatrix;
                node.pNext = m_pFree;
                m_pFree = &node;
            }
        }
    }
    SGERMatrixNode* node = m_pFree;
    if (node != nullptr) {
        m_pFree = node->pNext;
        node->pNext = nullptr;
    }
    return node;
}

SGERMatrixNode* CGERMatrixStack::Push(const CGMatrix& current) {
    SGERMatrixNode* node = AllocNode();
    if (node == nullptr) return nullptr;
    node->mat = current;
    node->pNext = m_pTop;
    m_pTop = node;
    ++m_nDepth;
    return node;
}

bool CGERMatrixStack::Pop(CGMatrix& current) {
    SGERMatrixNode* node = m_pTop;
    if (node == nullptr) return false;
    current = node->mat;
    m_pTop = node->pNext;
    node->pNext = m_pFree;
    m_pFree = node;
    --m_nDepth;
    // Resets the depth to zero whenever the stack empties, so the counter cannot drift away from
    // the list.
    if (m_pTop == nullptr) m_nDepth = 0;
    return true;
}

void CGERMatrixStack::Clear() {
    while (m_pBlocks != nullptr) {
        SBlock* previous = m_pBlocks->pPrevious;
        std::free(m_pBlocks);
        m_pBlocks = previous;
    }
    m_pFree = nullptr;
    m_pTop = nullptr;
    m_nDepth = 0;
}

int32_t CGERMatrixStack::GetBlockCount() const {
    int32_t count = 0;
    for (const SBlock* block = m_pBlocks; block != nullptr; block = block->pPrevious)
        ++count;
    return count;
}

int32_t CGERMatrixStack::GetFreeNodeCount() const {
    int32_t count = 0;
    for (const SGERMatrixNode* node = m_pFree; node != nullptr; node = node->pNext)
        ++count;
    return count;
}

void BuildMovieViewportMatrix(CGMatrix& out, const CGMovieViewportView& viewport) {
    const float c = CosF(viewport.m_fAngleZ);
    const float s = SinF(viewport.m_fAngleZ);
    out = CGMatrix{{c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, viewport.m_vCenterPoint.x,
                    viewport.m_vCenterPoint.y, viewport.m_vCenterPoint.z, 1.0f}};
}

void GetMovieViewportRect(CGRect& out, const CGMovieViewportView& viewport) {
    const float halfWidth = viewport.m_fWidth * 0.5f;
    // Height comes from width / aspect ratio: width 8 at aspect 2 gives height 4, so the rect is
    // {-4, -2, 4, 2}.
    const float height = viewport.m_fWidth / viewport.m_fAspectRatio;
    const float halfHeight = height * 0.5f;
    out.left = -halfWidth;
    out.top = -halfHeight;
    out.right = halfWidth;
    out.bottom = halfHeight;
    out.z = 0.0f;
}

} // namespace DI20
