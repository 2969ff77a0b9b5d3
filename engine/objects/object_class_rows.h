// Registration of a group of level-object classes from a table of rows: each row a class id and
// the factory that makes a new object of its class.
#pragma once

#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

struct SObjectClassRow {
    int32_t nClassID;
    CGLevelObject::CreateFunc pfnCreate;
};

// The factory of class T: a new object with one reference.
template <class T>
CGLevelObject* NewLevelObject() {
    return new T;
}

// Registers every row's factory under its class id (a row registered again replaces the earlier).
template <class Rows>
void RegisterObjectClassRows(const Rows& rows) {
    for (const SObjectClassRow& row : rows)
        CGLevelObject::RegisterObjectClass(row.nClassID, row.pfnCreate);
}

} // namespace DI20
