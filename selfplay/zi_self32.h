/*
 * ZiSelf32: builds self-playing animation programs.
 *
 * A self-playing program is the runner program with the bundled files appended and
 * a directory of them (self_bundle_format.h). Run, it checks itself, unpacks the
 * files into a private folder, starts the player on the animation and removes the
 * folder when the player ends.
 *
 * Usage: SelfOpenFile, then SelfAddFile for the runner (kind 0) first and every
 * other file after it, then SelfCloseFile, which writes the program in one piece
 * (a temporary file in the program's folder renamed into place): a failed build
 * leaves no program and no half-written file behind.
 */
#ifndef ZISELF32_H
#define ZISELF32_H

#include <stdint.h>

#define ZISELF_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZiSelfBuilder ZiSelfBuilder;

/* Bundle kinds. */
#define ZISELF_KIND_RUNNER 0
#define ZISELF_KIND_PLAYER 1
#define ZISELF_KIND_ANIMATION 2
#define ZISELF_KIND_SUPPORT 3
/* Flag bit 0: the file is a program or library and is unpacked executable. */
#define ZISELF_FLAG_EXECUTABLE 1

/* Starts a program at `programPath`; `reserved` must be 0. Null on failure (the
 * folder cannot be written, reserved not 0). */
ZISELF_API ZiSelfBuilder* SelfOpenFile(const char* programPath, int32_t reserved);

/* Appends `fileName` (kept under its name without folder) with `kind` (0-3) and
 * `flag`. The runner must be the first file and come only once; names must be unique.
 * Nonzero on success; on failure nothing of the file stays in the program and the
 * builder can go on. */
ZISELF_API int32_t SelfAddFile(ZiSelfBuilder* builder, const char* fileName, int32_t kind,
                               int32_t flag);

/* Finishes the program and frees the builder. Nonzero on success; 0 when the runner,
 * the player or the animation is missing or the program cannot be written (then no
 * program file is left). */
ZISELF_API uint16_t SelfCloseFile(ZiSelfBuilder* builder);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZISELF32_H */
