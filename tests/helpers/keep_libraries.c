/* SPDX-License-Identifier: MIT */
/* keep_libraries - preloaded into the viewer in the sanitizer build: makes
 * dlclose keep every library loaded, so that LeakSanitizer, checking at
 * exit, can still name the library of a leak (the display stack unloads
 * its drivers on the way out) and the suppressions can match it. */
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}
