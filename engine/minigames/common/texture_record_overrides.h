// The declaration group of the mini-games that load pictures of their own and keep a record.
#pragma once

#include "engine/minigames/common/mini_game.h"

// The picture and record part such a game declares in one line of its class body: CreateResources,
// ReleaseTextures and the record overrides (WriteGame, ReadGame, RecordNames), defined by the game.
#define DI20_MINI_GAME_TEXTURE_RECORD_OVERRIDES                                                              \
    bool CreateResources() override;                                                                         \
    void ReleaseTextures() override;                                                                         \
    DI20_MINI_GAME_RECORD_OVERRIDES
