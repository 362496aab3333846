// SPDX-License-Identifier: MIT
// shared_block.cpp - the picture's block as a System V shared segment.
#include "platform.h"

#include <errno.h>
#include <sys/shm.h>

uint32_t fb_plat_shared_alloc(uint32_t size, void **address, uint32_t *name)
{
    int id = shmget(IPC_PRIVATE, size, IPC_CREAT | IPC_EXCL | 0600);
    if (id < 0)
        return static_cast<uint32_t>(errno);
    void *p = shmat(id, nullptr, 0);
    if (p == reinterpret_cast<void *>(-1)) {
        int err = errno;
        shmctl(id, IPC_RMID, nullptr);
        return static_cast<uint32_t>(err);
    }
    // Marked for removal at once: the kernel frees the segment when the
    // last process detaches, so nothing outlives a killed client. Linux
    // still lets the viewer attach it by its id.
    if (shmctl(id, IPC_RMID, nullptr) < 0) {
        int err = errno;
        shmdt(p);
        return static_cast<uint32_t>(err);
    }
    *address = p;
    *name = static_cast<uint32_t>(id);
    return 0;
}

uint32_t fb_plat_shared_info(uint32_t name, size_t *size, uint32_t *creator)
{
    int id = static_cast<int>(name);
    struct shmid_ds ds;
    if (id < 0)
        return EINVAL;
    if (shmctl(id, IPC_STAT, &ds) != 0)
        return static_cast<uint32_t>(errno);
    *size = ds.shm_segsz;
    *creator = static_cast<uint32_t>(ds.shm_cpid);
    return 0;
}

uint32_t fb_plat_shared_attach(uint32_t name, void **address)
{
    void *p = shmat(static_cast<int>(name), nullptr, 0);
    if (p == reinterpret_cast<void *>(-1))
        return static_cast<uint32_t>(errno);
    *address = p;
    return 0;
}

void fb_plat_shared_free(void *address)
{
    shmdt(address);
}
