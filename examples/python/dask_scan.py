"""Scans a music library on a Dask cluster into a pandas DataFrame.

    python3 dask_scan.py MUSIC_FOLDER [--scheduler ADDRESS] [--workers N]
                         [--partition-size FILES] [--jobs THREADS] [--out FILE.pkl]

The files are listed here, grouped by folder into partitions of about
FILES files (a folder is never split), and each worker process scans its
partitions with kestrel.scan on THREADS C++ threads. The results are plain
data; they come back and become the frame of scan_dataframe.py. Without
--scheduler the example starts its own cluster of N worker processes on
this machine, bound to 127.0.0.1. A scheduler runs whatever its clients
send it: keep it on loopback or a private network, or use Dask's TLS.
"""

import argparse
import os
import sys

import dask.bag
from dask.distributed import Client, LocalCluster

import kestrel
from scan_dataframe import frame


def partitions(listed, size):
    """The readable paths of kestrel.song_files in lists of whole folders,
    about ``size`` files each, in listing order."""
    groups, group, folder = [], [], None
    for path, refused in listed:
        if refused is not None:
            continue
        here = os.path.dirname(path)
        if here != folder and len(group) >= size:
            groups.append(group)
            group = []
        folder = here
        group.append(path)
    if group:
        groups.append(group)
    return groups


def scan_partition(paths, jobs):
    """What a worker does with one partition: the results of kestrel.scan."""
    return list(kestrel.scan(paths, recursive=False, jobs=jobs))


def refused_result(path, error):
    """The result kestrel.scan gives for a name it does not read."""
    return {"path": path, "error": error, "v1": None, "v2": None, "mpeg": None}


def scan_on(client, root, partition_size=200, jobs=4, timeout=None):
    """The frame of the library below ``root``, scanned by the client's
    workers; its rows in the order of a local kestrel.scan(root)."""
    listed = kestrel.song_files(root)
    groups = partitions(listed, partition_size)
    results = []
    if groups:
        paths = dask.bag.from_delayed([dask.delayed(group, traverse=False) for group in groups])
        results = client.compute(paths.map_partitions(scan_partition, jobs)).result(timeout=timeout)
    by_path = {r["path"]: r for r in results}
    return frame(by_path[path] if refused is None else refused_result(path, refused) for path, refused in listed)


def main(argv):
    parser = argparse.ArgumentParser(description="Scan a music library on a Dask cluster into a DataFrame.")
    parser.add_argument("folder")
    parser.add_argument("--scheduler", help="the address of a running scheduler (tcp:// or tls://)")
    parser.add_argument("--workers", type=int, default=4, help="worker processes of the local cluster")
    parser.add_argument("--partition-size", type=int, default=200, help="files per partition, folders kept whole")
    parser.add_argument("--jobs", type=int, default=4, help="C++ threads per partition that read ahead")
    parser.add_argument("--out", help="write the frame to this file (pandas pickle)")
    args = parser.parse_args(argv)
    if args.scheduler:
        client = Client(args.scheduler, timeout=30)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                               dashboard_address=None)
        client = Client(cluster, timeout=30)
    try:
        songs = scan_on(client, args.folder, args.partition_size, args.jobs)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    if args.out:
        songs.to_pickle(args.out)
    print(f"{len(songs)} songs in {songs['album'].nunique()} albums, {int(songs['error'].notna().sum())} unread")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
