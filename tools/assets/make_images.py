"""Draws every picture of the game into the assets folder given as the argument."""
import multiprocessing
import sys

import img_base
import img_games
import img_menu
import img_pair

# each group of drawings is independent; the largest ones are split out
JOBS = [
    img_base.build,
    img_menu.build,
    img_games.make_number_tiles,
    img_games.make_memory,
    img_games.make_cells,
    img_games.make_fifteen_picture,
    img_pair.build,
]


def run(job_root):
    job, root = job_root
    job(root)


def main():
    root = sys.argv[1]
    with multiprocessing.Pool(min(len(JOBS), multiprocessing.cpu_count())) as pool:
        pool.map(run, [(job, root) for job in JOBS], chunksize=1)


if __name__ == "__main__":
    main()
