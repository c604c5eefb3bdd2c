# Sourced by the scripts that run jobs side by side. jobs_within_memory GIB prints how many jobs
# to run: TQ_JOBS or the core count, fewer when the free memory holds fewer jobs of GIB GiB.
jobs_within_memory() {
  local per_job_kib=$(($1 * 1024 * 1024)) jobs="${TQ_JOBS:-$(nproc)}" avail_kib by_memory
  avail_kib="$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)"
  if [[ "$avail_kib" -gt 0 ]]; then
    by_memory=$((avail_kib / per_job_kib))
    ((by_memory < 1)) && by_memory=1
    ((by_memory < jobs)) && jobs="$by_memory"
  fi
  echo "$jobs"
}
