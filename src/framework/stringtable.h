// The program's string table: texts by resource number.
#pragma once

#include <QString>

// The string numbered id; empty when there is none.
QString LoadResourceString(int id);
