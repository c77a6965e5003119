/* Calling convention and visibility of the search library's exports. */
#ifndef TALVO_EXPORT_H
#define TALVO_EXPORT_H

#ifdef _WIN32
#define TALVO_CALL __stdcall
#else
#define TALVO_CALL
#endif

#if defined(_WIN32)
#define TALVO_API
#else
#define TALVO_API __attribute__((visibility("default")))
#endif

#endif
