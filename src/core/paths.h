#pragma once

#include <QString>

namespace qvr::paths {

// Where temporary files go: the variable "Temp", else TMPDIR, else /tmp.
QString temporaryFolder();

// The user's documents folder (~/Documents unless the desktop says otherwise); empty when unknown.
QString documentsFolder();

// The folder for generated documents: the documents folder + "/QVR2009/", created (with
// the documents folder) when missing; the path ends with "/". Throws qvr::Error when it
// cannot be created.
QString personalFolder();

} // namespace qvr::paths
