/*
 * Keeps the process's single provider table, built on the first call.
 */
#include "platform/FileServices.h"

FileServices& TheFileServices() {
    static FileServices services;
    return services;
}
