#pragma once

#include <QIcon>

// The program's icon: a light booth with its blue LCD, drawn rather than shipped.
QIcon ProgramIcon();
