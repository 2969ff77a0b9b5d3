// The declarations of a class that lists properties of its own in a table of rows (param_rows.h),
// written as one line in its class body.
#pragma once

#include "engine/core/param_rows.h"

// The override that answers the table (the class defines it beside its rows), the rows and the table
// chained to the base class's.
#define DI20_OWN_PARAM_TABLE                                                                                 \
    const CGParamTable* GetParamTable() override;                                                            \
    static const CGParamRow s_paramRows[];                                                                   \
    static const CGParamTable s_paramTable
