# Sourced by the scripts that run jobs side by side.

# jobs_within_mib MIB [RESERVED_MIB] prints how many jobs to run: TQ_JOBS or the core count, fewer
# when the free memory, less RESERVED_MIB, holds fewer jobs of MIB MiB.
jobs_within_mib() {
  local per_job_kib=$(($1 * 1024)) jobs="${TQ_JOBS:-$(nproc)}" avail_kib by_memory
  avail_kib="$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)"
  if [[ "$avail_kib" -gt 0 ]]; then
    avail_kib=$((avail_kib - ${2:-0} * 1024))
    by_memory=$((avail_kib / per_job_kib))
    ((by_memory < 1)) && by_memory=1
    ((by_memory < jobs)) && jobs="$by_memory"
  fi
  echo "$jobs"
}

# jobs_within_memory GIB: the same for jobs of GIB GiB.
jobs_within_memory() {
  jobs_within_mib $(($1 * 1024))
}
