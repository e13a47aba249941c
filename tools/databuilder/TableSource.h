#pragma once
// The table-source reader lives with the game, which reads the shipped campaign source too.
#include "core/TableSource.h"
