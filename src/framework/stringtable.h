// Texts of the registered string table by resource number (see resourcetables.h).
#pragma once

#include <QString>

// The string numbered id; empty when there is none.
QString LoadResourceString(int id);
