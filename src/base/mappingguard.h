#pragma once

#include <QtGlobal>

// A file mapped for reading raises SIGBUS where it is read past an end that moved in after
// the mapping was made. While a mapping is guarded, such a read finds a page of blanks instead
// (not zeros, which a scan would take for a text end it had already passed), and the program
// goes on.
class MappingGuard final
{
public:
    MappingGuard(const void *begin, qsizetype size);
    ~MappingGuard();
    MappingGuard(const MappingGuard &) = delete;
    MappingGuard &operator=(const MappingGuard &) = delete;

private:
    int m_slot = -1;
};
