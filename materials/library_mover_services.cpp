// materials/library_mover_services.cpp: the library mover, until it exists.
#include "materials/library_mover_services.h"

#include "shell/alerts.h"

void library_mover_dialog(LibraryKind, PortfolioFile*, SessionFile*)
{
    report_not_available("The library mover");
}
