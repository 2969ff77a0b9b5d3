// DI20::CGEnvBoardLevelObject: the cell-matrix games that draw their pieces from an array of
// environment geometries picked by index. The base answers the editor's array operations for the
// game's array, passes the device events on to its geometries and splits the array in the state
// record: the positions in the main stream, each element's presence word and geometry record in
// the second stream after the game's own objects.
#pragma once

#include "engine/minigames/common/cell_matrix.h"
#include "engine/minigames/common/env_geometry.h"

namespace DI20 {

class CGEnvBoardLevelObject : public CGCellMatrixLevelObject {
public:
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;

    // The geometry of element i, or null.
    CGExpSimpleGeometryR* PeekEnvGeometry(int32_t i);

protected:
    using CGCellMatrixLevelObject::CGCellMatrixLevelObject;

    virtual EnvGeometryArray& EnvGeometries() = 0;
    // The array's property name.
    virtual const char16_t* EnvArrayName() const = 0;

    // The state record's main-stream part: the count and each element's position.
    void WriteEnvPositions(CGRecordWriter& w);
    // Makes as many elements as the count says, each with its position.
    void ReadEnvPositions(CGRecordReader& r);
    void WriteSecondStream(CGRecordWriter& w) override;
    void ReadSecondStream(CGRecordReader& r, CGERenderer* renderer, bool build) override;
    std::vector<SMiniGameArray> EditArrays() override;
};

} // namespace DI20
