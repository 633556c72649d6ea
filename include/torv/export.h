/* Symbol visibility for the torv library. */
#ifndef TORV_EXPORT_H
#define TORV_EXPORT_H

#if defined(TORV_STATIC)
#define TORV_API
#elif defined(_WIN32)
#if defined(TORV_BUILDING)
#define TORV_API __declspec(dllexport)
#else
/* Users of the DLL need this for data such as torvStateTable, which, unlike functions, gets no
   import thunk. */
#define TORV_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) || defined(__clang__)
/* Keeps the symbol exported even under -fvisibility=hidden. */
#define TORV_API __attribute__((visibility("default")))
#else
#define TORV_API
#endif

#endif /* TORV_EXPORT_H */
