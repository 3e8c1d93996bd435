def convfit(): pass
def voxelfit(): pass
