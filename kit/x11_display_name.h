// Which X server a DISPLAY value reaches, read as libxcb reads it (the
// parse Xlib hands it): "[protocol/]host:number[.screen]", the number by
// strtoul and kept in an int, so ":07", ":7.0" and ":4294967303" are all
// server 7.
#ifndef VELMORA_KIT_X11_DISPLAY_NAME_H
#define VELMORA_KIT_X11_DISPLAY_NAME_H

#include <string>

// One name per server a connection can reach: ":N" for the local socket,
// "host:N" over TCP (N as the port gives it); "" when no connection can be
// made from the value at all.
std::string X11ServerName(const char* display);

#endif
