// Telling a terminal emulator's pipe from a console or an ordinary pipe.
#ifndef VEK_STANDIN_REDIRECTION_TTY_H
#define VEK_STANDIN_REDIRECTION_TTY_H

#include <string_view>

/// True for the name of an MSYS or Cygwin pseudo-terminal pipe as the system
/// reports it, such as \msys-1888ae32e00d56aa-pty0-from-master.
bool is_pty_pipe_name(std::wstring_view name);

/// True when descriptor fd is a named pipe with such a name.
bool is_pty_pipe(int fd);

#endif
