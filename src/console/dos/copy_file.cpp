/*
 * Copies one file in order: open the source, start a replacement of the target, stream the bytes
 * into it, then commit. Each failure returns its step and fault, and the target is not committed.
 */
#include "console/dos/copy_file.hpp"

namespace vox {

std::optional<CopyFailure> CopyFile(DriveFolder& from, const DosNames& source, DriveFolder& to,
                                    const DosNames& target,
                                    const std::function<void()>& betweenParts) {
  using Step = CopyFailure::Step;
  const DosResult<InputFile> in = from.openInput(source);
  if (!in) return CopyFailure{Step::kOpenSource, in.fault};
  // Masking with 0777 passes on only the source's permission bits.
  DosResult<Replacement> out = to.replace(target, false, in.value.permissions & 0777);
  if (!out) return CopyFailure{Step::kWriteTarget, out.fault};
  if (const std::optional<AppendFault> fault =
          out.value.appendFrom(in.value.fd.get(), betweenParts)) {
    if (fault->side == AppendFault::Side::kSource) {
      DosFault reading = fault->fault;
      // A read fault is reported against the source's host path; write faults keep the fault the
      // replacement gave.
      reading.hostPath = in.value.hostPath;
      return CopyFailure{Step::kReadSource, reading};
    }
    return CopyFailure{Step::kWriteTarget, fault->fault};
  }
  if (DosFault fault = out.value.commit()) return CopyFailure{Step::kWriteTarget, fault};
  return std::nullopt;
}

}  // namespace vox
