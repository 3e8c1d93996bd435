def areasum(): pass
def spanmean(): pass
